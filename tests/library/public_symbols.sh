#!/usr/bin/env bash
# The library defines, as global symbols, only what its installed headers declare; everything
# else is in the project's namespace (widokan::) or has internal linkage, so that a program's
# own names (GlyphMesher, FindDataFile, ...) never meet the library's. A shared library must
# also export nothing of the namespace, have a SONAME of its major version and hold no test seam.
#   public_symbols.sh LIBRARY MAJOR_VERSION HEADER...
set -euo pipefail
export LC_ALL=C
library=$1 major=$2
shift 2
headers=("$@")
problems=()

case "$library" in
*.a) symbols=$(nm -g -C --defined-only "$library" 2>/dev/null | awk '$2 ~ /^[TDBRC]$/') ;;
*)
  symbols=$(nm -D -C --defined-only "$library" | awk '$2 ~ /^[TDBRC]$/')
  soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "libwidokan.so.$major" ] || problems+=("SONAME '$soname', not libwidokan.so.$major")
  exported=$(nm -D -C --defined-only "$library" | awk '$3 ~ /^widokan::/' | wc -l)
  [ "$exported" = 0 ] || problems+=("$exported symbols of namespace widokan exported")
  ;;
esac

# The identifier a demangled symbol belongs to: the class of a member, vtable or typeinfo, or the
# function or variable itself.
while IFS= read -r name; do
  case "$name" in
  widokan::* | _edata | _end | __bss_start | _init | _fini) continue ;;
  __odr_asan.* | __asan_* | __ubsan_*) continue ;; # a sanitizer build's own markers
  esac
  id=${name#vtable for }
  id=${id#typeinfo name for }
  id=${id#typeinfo for }
  id=${id#non-virtual thunk to }
  id=${id%%(*}
  id=${id%%::*}
  id=${id%%\[*}
  id=${id%%<*}
  grep -qw -- "$id" "${headers[@]}" || problems+=("$name: not declared in an installed header")
done < <(cut -d' ' -f3- <<<"$symbols" | sort -u)

for seam in GraphicsFaults TFontRequestLog RecordFontRequest DescribeFont WaitUntilExposed \
  KeepFramesAcrossSwaps FramesKeptAcrossSwaps; do
  ! grep -qw "$seam" <<<"$symbols" || problems+=("the test seam $seam is in the library")
done

if [ ${#problems[@]} -gt 0 ]; then
  printf '%s\n' "${problems[@]}" >&2
  exit 1
fi
echo "$(wc -l <<<"$symbols") global symbols, each declared in an installed header"
