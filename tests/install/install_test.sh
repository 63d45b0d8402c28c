#!/usr/bin/env bash
# Installs the build into a prefix of its own and checks the installation as its users meet it:
# nothing in it names the build or source folder, the installed command finds the installed
# controls with no registry of the user's and no environment variable, and the package's files
# are where the GNU folders put them.
#
#     tests/install/install_test.sh BUILD_DIR SOURCE_DIR WORK_DIR COMPARE_IMAGES [sanitized]
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$3
compare=$4
sanitized=${5:-}
rm -rf "$work"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

fail() { echo "install test: $*"; exit 1; }

host=$(cd "$prefix" && find lib -name liblustrin-host.so.0 | head -1)
[ -n "$host" ] || fail "no liblustrin-host.so.0 under $prefix/lib"
libdir=$(dirname "$host")
for f in "$libdir/liblustrin-host.so" "$libdir/lustrin/libFaldren.so" \
         "$libdir/cmake/Lustrin/LustrinConfig.cmake" "$libdir/cmake/Lustrin/LustrinConfigVersion.cmake" \
         "$libdir/pkgconfig/lustrin.pc" include/lustrin/HostForm.h share/lustrin/registry.json \
         bin/lustrin share/man/man1/lustrin.1 share/doc/lustrin/LICENSE; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
soname=$(objdump -p "$prefix/$libdir/liblustrin-host.so.0" | awk '/SONAME/ {print $2}')
[ "$soname" = "liblustrin-host.so.0" ] || fail "soname is '$soname'"
# The realisation's headers are private.
[ ! -e "$prefix/include/lustrin/FormWindow.h" ] || fail "a private header is installed"

# No file of the installation names the build, the sources or the prefix itself. A sanitizer
# build is never installed for use, and GCC writes the sanitizers' source locations unmapped.
if [ "$sanitized" != sanitized ] && grep -rlF -e "$build" -e "$source" -e "$prefix" "$prefix"; then
  fail "the files above name a folder of the build machine"
fi

# The installed command, with a home of its own and no LUSTRIN_REGISTRY (a sanitizer build keeps
# its options).
clean_env=(env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen)
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -z "${!v:-}" ] || clean_env+=("$v=${!v}")
done
out=$("${clean_env[@]}" "$prefix/bin/lustrin" script "$source/tests/install/installed.lua")
[ "$out" = "installed bar at 40" ] || fail "installed script printed '$out'"
[ ! -e "$work/home/.config/lustrin" ] || fail "the installed run wrote a registry of the user's"

# The example application built against the installation: through its CMake package alone, then
# through pkg-config. Each build and the .ui version run headless and save their window when
# the bar reaches 60; every screenshot must match the committed reference.
app="$source/examples/qt-app"
flags=()
if [ "$sanitized" = sanitized ]; then
  flags=(-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)
fi
cmake -S "$app" -B "$work/app" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
      "${flags[@]}" >"$work/app.log" 2>&1 || { cat "$work/app.log"; fail "the example does not configure"; }
cmake --build "$work/app" >>"$work/app.log" 2>&1 || { cat "$work/app.log"; fail "the example does not build"; }
PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" \
  cmake -S "$app" -B "$work/app-pc" -G Ninja -DCMAKE_BUILD_TYPE=Release -DUSE_PKG_CONFIG=ON \
      "${flags[@]}" >"$work/app-pc.log" 2>&1 || { cat "$work/app-pc.log"; fail "the pkg-config build does not configure"; }
cmake --build "$work/app-pc" >>"$work/app-pc.log" 2>&1 || { cat "$work/app-pc.log"; fail "the pkg-config build does not build"; }

# Each installed header compiles alone in a program that has nothing but the package, and
# nothing unlisted is installed beside them.
cmake -S "$source/tests/install/headers" -B "$work/headers" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$prefix" -DLISTS="$build/package/public_headers.cmake" "${flags[@]}" \
      >"$work/headers.log" 2>&1 || { cat "$work/headers.log"; fail "the headers' program does not configure"; }
cmake --build "$work/headers" >>"$work/headers.log" 2>&1 ||
  { cat "$work/headers.log"; fail "an installed header does not compile alone"; }

for program in app/qt-app app/qt-app-ui app-pc/qt-app; do
  shot="$work/${program//\//-}.png"
  "${clean_env[@]}" "$work/$program" --screenshot "$shot" --at 60 2>"$work/stderr.txt" ||
    { cat "$work/stderr.txt"; fail "$program failed"; }
  [ ! -s "$work/stderr.txt" ] || { cat "$work/stderr.txt"; fail "$program wrote to standard error"; }
  (cd "$work" && LUSTRIN_SCREENSHOT="$shot" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen "$compare" >"$work/compare.log" 2>&1) ||
    { cat "$work/compare.log"; fail "$program's window differs from tests/install/qt-app.png"; }
done
echo "install test: installed into $prefix, each header compiled alone, the example built both ways and matched its reference"
