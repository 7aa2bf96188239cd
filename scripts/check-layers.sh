#!/usr/bin/env bash
# The layers of the code include only downwards:
#  - src/platform includes no game code and not the executable's;
#  - the simulation (src/flight, src/objects, src/powerplant, src/weapons, src/crew)
#    includes neither the interface (ui/) nor the executable (main/);
#  - only src/main and tests include main/, except the named headers below that
#    benchmarks and fuzz targets need to set up or drive what the executable does.
# Prints each offending line and exits non-zero if there is any.
set -euo pipefail
cd "$(dirname "$0")/.."

# Folder, then the main/ headers it may include.
declare -A allowed_main=(
  # Registering every component type, drawing a mission in a window, and the headless bench scene.
  [benchmarks]="main/GameTypes.h main/GameWindow.h main/BenchScene.h"
  # Content set up as the game does, and a mission flown as `propwash run` flies it.
  [fuzzers]="main/GameTypes.h main/ContentRoot.h main/MissionFile.h main/MissionScene.h main/HeadlessRunner.h"
)

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests tools benchmarks fuzzers -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
fi

game='objects|flight|powerplant|weapons|crew|game|ui|audio|environment|main'
bad=0
report() {
  echo "$1: $2"
  bad=1
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">]'
while IFS= read -r hit; do
  f=${hit%%:*} rest=${hit#*:}
  line=${rest%%:*} text=${rest#*:}
  [[ "$text" =~ $include_re ]] || continue
  # The included path, with any leading ../ removed.
  inc=${BASH_REMATCH[1]}
  while [[ "$inc" == ../* ]]; do inc=${inc#../}; done
  top=${inc%%/*}
  case "$f" in
    src/platform/*)
      [[ "$top" =~ ^($game)$ ]] && report "$f:$line" "the platform includes $top/ ($text)" ;;
    src/flight/* | src/objects/* | src/powerplant/* | src/weapons/* | src/crew/*)
      [[ "$top" == ui || "$top" == main ]] && report "$f:$line" "the simulation includes $top/ ($text)" ;;
  esac
  if [[ "$top" == main && "$f" != src/main/* && "$f" != tests/* && "$f" != src/platform/* ]]; then
    folder=${f%%/*}
    ok=0
    for h in ${allowed_main[$folder]:-}; do [[ "$inc" == "$h" ]] && ok=1; done
    [[ $ok -eq 1 ]] || report "$f:$line" "only src/main and tests include main/ ($text)"
  fi
done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include' "${files[@]}" || true)

if [[ $bad -ne 0 ]]; then
  echo "check-layers: includes that cross a layer (see scripts/check-layers.sh)" >&2
  exit 1
fi
echo "check-layers: every include stays in its layer"
