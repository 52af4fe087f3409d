#!/usr/bin/env bash
# Prepares a Debian 12 machine to cross-build the plug-in for 64-bit Windows
# and to run its tests under Wine:
#   1. Debian packages (mingw-w64 posix toolchain, Wine, Xvfb, host test libs, clang with
#      libFuzzer for the native fuzz targets, Cairo, libpng and the DejaVu fonts for the artwork
#      generator)
#   2. libpng (static, for the target) built from Debian's source package
#   3. GoogleTest (static, for the target) built from Debian's googletest
#   4. a Wine prefix in build/wineprefix
# Each step is skipped when its result is already there, so a second run
# takes seconds. Needs root only when packages are missing.
#
# Environment overrides: NUVQ_DEPS_PREFIX (default build/deps/mingw64),
# NUVQ_WINEPREFIX (default build/wineprefix).
set -Eeuo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEPS="${NUVQ_DEPS_PREFIX:-$REPO/build/deps/mingw64}"
WPREFIX="${NUVQ_WINEPREFIX:-$REPO/build/wineprefix}"
TOOLCHAIN="$REPO/cmake/toolchain-mingw64.cmake"
TRIPLE=x86_64-w64-mingw32
JOBS="$(nproc)"
SRC_LIST=/etc/apt/sources.list.d/nuvq-deb-src.sources
SRC_LIST_ONELINE=/etc/apt/sources.list.d/nuvq-deb-src.list

die() { echo "setup.sh: ERROR: $*" >&2; exit 1; }
step() { echo "==> [${SECONDS}s] $*"; }
trap 'echo "setup.sh: ERROR: command failed (line $LINENO): $BASH_COMMAND" >&2' ERR

WORK="$(mktemp -d)"
cleanup() { rm -rf "$WORK"; }
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive

# Only the x86_64 posix-threads half of mingw-w64 (the mingw-w64 metapackage
# would add i686 and win32-threads compilers too, doubling the download).
PACKAGES=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev
  wine wine64 fonts-wine
  libxrender1 libxrandr2 libxcursor1 libxi6 libxinerama1 libxcomposite1 libxfixes3
  xvfb xauth
  cmake make g++ libgtest-dev libbenchmark-dev googletest
  clang libclang-rt-14-dev
  dpkg-dev xz-utils clang-format clang-tidy
  libcairo2-dev libpng-dev fonts-dejavu-core
)

have_png() { [ -f "$DEPS/include/png.h" ] && { [ -f "$DEPS/lib/libpng16.a" ] || [ -f "$DEPS/lib/libpng.a" ]; }; }
have_gtest() { [ -f "$DEPS/lib/libgtest.a" ] && [ -f "$DEPS/lib/libgtest_main.a" ] && [ -f "$DEPS/include/gtest/gtest.h" ]; }

# ---------------------------------------------------------------------------
# deb-src entries, derived from the machine's own Debian entries, so that
# `apt-get source` can fetch libpng's upstream tarball.
has_deb_src() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && grep -Eq '^[[:space:]]*deb-src[[:space:]]' "$f" && return 0
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -Eiq '^Types:.*deb-src' "$f" && return 0
  done
  return 1
}

add_deb_src() {
  has_deb_src && return 0
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [ -n "$codename" ] || die "cannot tell the Debian release from /etc/os-release"
  local deb822=() oneline=() f
  for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && deb822+=("$f"); done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && oneline+=("$f"); done
  if [ ${#deb822[@]} -gt 0 ]; then
    # Copy every enabled "Types: deb" stanza of this release as deb-src.
    awk -v cn="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; suites = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^[Tt]ypes:/) types = $i
          else if ($i ~ /^[Ss]uites:/) suites = $i
          else if ($i ~ /^[Ee]nabled:/) enabled = $i
        }
        if (enabled ~ /[Nn][Oo]/) next
        if (types !~ /[ \t]deb([ \t]|$)/) next
        n = split(suites, s, /[ \t]+/); ok = 0
        for (j = 2; j <= n; j++) if (s[j] == cn || index(s[j], cn "-") == 1) ok = 1
        if (!ok) next
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^#/) continue
          if ($i ~ /^[Tt]ypes:/) print "Types: deb-src"; else print $i
        }
        print ""
      }' "${deb822[@]}" > "$SRC_LIST.tmp"
    [ -s "$SRC_LIST.tmp" ] && mv "$SRC_LIST.tmp" "$SRC_LIST"
    rm -f "$SRC_LIST.tmp"
  fi
  if [ ! -f "$SRC_LIST" ] && [ ${#oneline[@]} -gt 0 ]; then
    # deb [options] URI SUITE COMPONENTS...  ->  deb-src ...
    awk -v cn="$codename" '
      $1 == "deb" {
        i = 2
        if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        suite = $(i + 1)
        if (suite == cn || index(suite, cn "-") == 1) { $1 = "deb-src"; print }
      }' "${oneline[@]}" > "$SRC_LIST_ONELINE.tmp"
    [ -s "$SRC_LIST_ONELINE.tmp" ] && mv "$SRC_LIST_ONELINE.tmp" "$SRC_LIST_ONELINE"
    rm -f "$SRC_LIST_ONELINE.tmp"
  fi
  [ -f "$SRC_LIST" ] || [ -f "$SRC_LIST_ONELINE" ] ||
    die "found no Debian '$codename' apt entries to derive deb-src entries from"
}

# ---------------------------------------------------------------------------
step "Checking Debian packages"
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed' || missing+=("$p")
done

need_png=0; have_png || need_png=1
if [ ${#missing[@]} -gt 0 ] || [ "$need_png" = 1 ]; then
  [ "$(id -u)" = 0 ] || die "must run as root to install packages: ${missing[*]:-libpng1.6 source}"
  [ "$need_png" = 1 ] && add_deb_src
  step "apt-get update"
  apt-get update -qq || die "apt-get update failed"
fi
if [ ${#missing[@]} -gt 0 ]; then
  step "Installing: ${missing[*]}"
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$WORK/apt.log" 2>&1 || {
    tail -n 40 "$WORK/apt.log" >&2
    die "apt-get install failed"
  }
fi

# Prefer the posix-threads compiler for the plain names too (the toolchain
# file names the -posix binaries explicitly; this only helps ad-hoc use).
for tool in gcc g++; do
  if [ -x "/usr/bin/$TRIPLE-$tool-posix" ] &&
     update-alternatives --query "$TRIPLE-$tool" >/dev/null 2>&1 &&
     [ "$(readlink -f "/usr/bin/$TRIPLE-$tool")" != "$(readlink -f "/usr/bin/$TRIPLE-$tool-posix")" ]; then
    [ "$(id -u)" = 0 ] && update-alternatives --set "$TRIPLE-$tool" "/usr/bin/$TRIPLE-$tool-posix" >/dev/null
  fi
done
command -v "$TRIPLE-g++-posix" >/dev/null || die "$TRIPLE-g++-posix not found after install"
[ -f "/usr/$TRIPLE/lib/libz.a" ] || die "/usr/$TRIPLE/lib/libz.a missing (libz-mingw-w64-dev)"

cmake_target() {  # cmake_target SRC BUILD [cache args...]
  local src="$1" bld="$2"; shift 2
  cmake -S "$src" -B "$bld" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DNUVQ_DEPS_PREFIX="$DEPS" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$DEPS" \
    -DBUILD_SHARED_LIBS=OFF \
    "$@" >"$bld.configure.log" 2>&1 || { tail -n 40 "$bld.configure.log" >&2; die "configuring $src failed"; }
  cmake --build "$bld" -j "$JOBS" >"$bld.build.log" 2>&1 || { tail -n 40 "$bld.build.log" >&2; die "building $src failed"; }
  cmake --install "$bld" >"$bld.install.log" 2>&1 || { tail -n 40 "$bld.install.log" >&2; die "installing $src failed"; }
}

# ---------------------------------------------------------------------------
if have_png; then
  step "libpng for $TRIPLE: already in $DEPS"
else
  step "libpng for $TRIPLE: fetching Debian's libpng1.6 source"
  mkdir -p "$WORK/src"
  orig=""
  find_orig() { orig="$(find "$WORK/src" -maxdepth 1 -name 'libpng1.6_*.orig.tar.*' ! -name '*.asc' | head -n 1)"; }
  (cd "$WORK/src" && apt-get source --download-only -qq libpng1.6) >"$WORK/src.log" 2>&1 || true
  find_orig
  if [ -z "$orig" ]; then
    # Every revision of one upstream version shares the orig tarball, and the
    # mirror may lack the files of the newest one.
    for v in $(apt-cache showsrc libpng1.6 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -u -r -V); do
      (cd "$WORK/src" && apt-get source --download-only -qq "libpng1.6=$v") >>"$WORK/src.log" 2>&1 || true
      find_orig
      [ -n "$orig" ] && break
    done
  fi
  if [ -z "$orig" ]; then
    cat "$WORK/src.log" >&2
    die "could not download the libpng1.6 source package (is a deb-src entry configured?)"
  fi
  echo "    using $(basename "$orig")"
  tar -xf "$orig" -C "$WORK/src"
  pngsrc="$(find "$WORK/src" -mindepth 1 -maxdepth 1 -type d -name 'libpng*' | head -n 1)"
  [ -f "$pngsrc/CMakeLists.txt" ] || die "unexpected layout of $(basename "$orig")"
  step "libpng for $TRIPLE: building"
  mkdir -p "$DEPS"
  cmake_target "$pngsrc" "$WORK/png-build" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_FRAMEWORK=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON \
    -DZLIB_LIBRARY="/usr/$TRIPLE/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$TRIPLE/include"
  have_png || die "libpng build finished but $DEPS/lib/libpng16.a or include/png.h is missing"
fi

# ---------------------------------------------------------------------------
if have_gtest; then
  step "GoogleTest for $TRIPLE: already in $DEPS"
else
  step "GoogleTest for $TRIPLE: building from /usr/src/googletest"
  [ -f /usr/src/googletest/CMakeLists.txt ] || die "/usr/src/googletest missing (package googletest)"
  mkdir -p "$DEPS"
  cmake_target /usr/src/googletest "$WORK/gtest-build" \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
  have_gtest || die "GoogleTest build finished but libgtest.a/libgtest_main.a is missing in $DEPS"
fi

# ---------------------------------------------------------------------------
if [ -f "$WPREFIX/system.reg" ]; then
  step "Wine prefix: already at $WPREFIX"
else
  step "Wine prefix: creating $WPREFIX"
  mkdir -p "$(dirname "$WPREFIX")"
  (
    export NUVQ_WINEPREFIX="$WPREFIX"
    . "$REPO/tools/wine-env.sh"
    [ -n "$WINE" ] || die "no wine binary found"
    # No DISPLAY: the prefix is made headless, with no window to answer.
    env -u DISPLAY "$WINE" wineboot.exe --init >/dev/null 2>&1 </dev/null ||
      die "wineboot --init failed in $WPREFIX"
    # Should Wine's debugger be enabled again (for a backtrace), a crash must
    # still not wait on a dialog that nobody answers under Xvfb.
    "$WINE" reg.exe add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      >/dev/null 2>&1 </dev/null || die "could not configure the Wine prefix"
    "$WINESERVER" -w >/dev/null 2>&1 </dev/null || true
  )
  [ -f "$WPREFIX/system.reg" ] || die "wineboot ran but $WPREFIX/system.reg was not created"
fi

# Windows of the tests open inside one virtual desktop: on a bare X display (Xvfb, no window
# manager) Wine waits two seconds for a manager that never answers each time a top-level window
# is destroyed; inside a virtual desktop windows come and go at once.
if grep -q '^"Default"="1280x1024"' "$WPREFIX/user.reg" 2>/dev/null; then
  step "Wine prefix: virtual desktop already set"
else
  step "Wine prefix: setting the virtual desktop"
  (
    export NUVQ_WINEPREFIX="$WPREFIX"
    . "$REPO/tools/wine-env.sh"
    env -u DISPLAY "$WINE" reg.exe add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
      >/dev/null 2>&1 </dev/null || die "could not configure the Wine prefix"
    env -u DISPLAY "$WINE" reg.exe add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
      /d 1280x1024 /f >/dev/null 2>&1 </dev/null || die "could not configure the Wine prefix"
    "$WINESERVER" -w >/dev/null 2>&1 </dev/null || true
  )
fi

step "Done. Target deps: $DEPS  Wine prefix: $WPREFIX"
