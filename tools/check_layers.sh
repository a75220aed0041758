#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own.
#   platform < gprim < engine < app < instruments < ext < program; the extension
#   libraries (converters/, chip/, digital/) see only the extension interface and the
#   string module. The test harness is for tests only. Headers generated from
#   data/ (messages/) may be included from anywhere.
set -u
cd "$(dirname "$0")/.."

allowed() {  # allowed LAYER -> the include prefixes it may use
  case "$1" in
    platform)    echo "platform/" ;;
    gprim)       echo "gprim/ platform/" ;;
    engine)      echo "engine/ gprim/ platform/" ;;
    app)         echo "app/ engine/ gprim/ platform/" ;;
    instruments) echo "instruments/ app/ engine/ gprim/ platform/" ;;
    ext)         echo "ext/ instruments/ app/ engine/ gprim/ platform/" ;;
    program)     echo "program/ ext/ instruments/ app/ engine/ gprim/ platform/" ;;
    converters)  echo "converters/ ext/include/ gprim/misc/" ;;
    chip)        echo "chip/ ext/include/ gprim/misc/" ;;
    digital)     echo "digital/ ext/include/ gprim/misc/" ;;
  esac
}

status=0
for layer in platform gprim engine app instruments ext program converters chip digital; do
  [ -d "$layer" ] || continue
  prefixes="$(allowed "$layer") messages/"
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}; line=${rest%%:*}
    inc=$(printf '%s' "$hit" | sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/')
    case "$inc" in */*) ;; *) continue ;; esac   # a file beside the includer
    ok=0
    for p in $prefixes; do
      case "$inc" in "$p"*) ok=1 ;; esac
    done
    case "$inc" in platform/harness/*) case "$file" in platform/harness/*) ;; *) ok=0 ;; esac ;; esac
    if [ $ok = 0 ]; then
      echo "$file:$line: $layer must not include \"$inc\"" >&2
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' --include='*.c' "$layer")
done
[ $status = 0 ] && echo "layers: every include points down"
exit $status
