#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace propwash {

void MeshRenderer::Reflect(Fields& f) {
    f("mesh", mesh_)("material", material_)("castShadows", castShadows_)("receiveShadows", receiveShadows_);
    f("properties", properties_);
}

RendererDesc MeshRenderer::Desc() const {
    RendererDesc d;
    d.mesh = mesh_;
    d.material = material_;
    d.properties = properties_;
    d.transform = &gameObject().transform();
    d.visible = isActiveAndEnabled();
    d.castShadows = castShadows_;
    d.receiveShadows = receiveShadows_;
    return d;
}

void MeshRenderer::Push() {
    if (!id_) return;
    if (RenderBackend* r = scene().services().render) r->UpdateRenderer(id_, Desc());
}

void MeshRenderer::OnEnable() {
    RenderBackend* r = scene().services().render;
    if (!r) return;
    if (!id_)
        id_ = r->CreateRenderer(Desc());
    else
        r->UpdateRenderer(id_, Desc());
}

void MeshRenderer::OnDisable() { Push(); }

void MeshRenderer::OnDestroy() {
    if (RenderBackend* r = scene().services().render; r && id_) r->DestroyRenderer(id_);
    id_ = {};
}

void MeshRenderer::SetMesh(MeshRef mesh) {
    mesh_ = std::move(mesh);
    Push();
}

void MeshRenderer::SetMaterial(MaterialRef material) {
    material_ = std::move(material);
    Push();
}

void MeshRenderer::SetCastShadows(bool on) {
    castShadows_ = on;
    Push();
}

void MeshRenderer::SetReceiveShadows(bool on) {
    receiveShadows_ = on;
    Push();
}

void MeshRenderer::SetPropertyBlock(PropertyBlock block) {
    properties_ = std::move(block);
    Push();
}

void MeshRenderer::SetFloat(std::string_view name, float value) {
    properties_.SetFloat(name, value);
    Push();
}

}  // namespace propwash
