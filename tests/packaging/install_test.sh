#!/usr/bin/env bash
# Installs the build with `cmake --install` into ~/.local of a temporary home, then uses only
# what was installed, with no library search path or other variable: builds the C program of
# README.md against libmopak2 with the README's own pkg-config commands and runs it, imports the
# installed Python module, which loads the installed library, and runs the installed mopak2 and
# kivo-setup on the sample diskettes.
#
# install_test.sh BUILD-DIR SAMPLE-DISKS ANSWERS C-COMPILER EXTRA-C-FLAGS README [PYTHON
#                 [PYTHON-PRELOAD]]
# PYTHON-PRELOAD is what the interpreter must load first to use a sanitized library.
set -euo pipefail
build=$1 disks=$2 answers=$3 cc=$4 extra=$5 readme=$6 python=${7:-} python_preload=${8:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/mopak2-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
prefix=$HOME/.local
unset LD_LIBRARY_PATH PKG_CONFIG_PATH MOPAK2_LIBRARY PYTHONPATH

fail() { echo "FAIL: $*" >&2; exit 1; }

# The indented block of README.md that follows the line holding the marker, unindented.
readme_block() {
  awk -v marker="$1" '
    !found && index($0, marker) { found = 1; next }
    found && /^    / { print substr($0, 5); started = 1; next }
    found && started && /^$/ { print; next }
    found && started { exit }' "$readme"
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

libdir=$(sed -n 's|^-- Installing: \(.*\)/libmopak2\.so$|\1|p' "$work/install.log")
[ -n "$libdir" ] || fail "libmopak2.so was not installed"
for f in bin/mopak2 bin/kivo-setup include/mopak2/mopak2.h include/mopak2/mopak2_files.h \
         share/man/man1/mopak2.1 share/man/man1/kivo-setup.1; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done
for f in bin/setup share/man/man1/setup.1; do
  [ ! -e "$prefix/$f" ] || fail "$f was installed, a name other packages use"
done
[ -f "$libdir/pkgconfig/mopak2.pc" ] || fail "mopak2.pc was not installed"
# The manual page names the command it is installed for.
sed -n '/^\.SH NAME/{n;p;q}' "$prefix/share/man/man1/kivo-setup.1" | grep -q '^kivo\\-setup \\- ' \
  || fail "kivo-setup(1) does not name kivo-setup"
sed -n '/^\.SH SYNOPSIS/{n;p;q}' "$prefix/share/man/man1/kivo-setup.1" | grep -qx '\.B kivo\\-setup' \
  || fail "the synopsis of kivo-setup(1) does not show kivo-setup"

# The README's C program, built and run with the README's commands as they stand, in a clean
# environment (its cc is the build's compiler with the build's extra flags).
mkdir -p "$work/recipe" "$work/tools"
readme_block "builds and runs this program" >"$work/recipe/client.c"
readme_block "runs these commands as they are" >"$work/recipe/recipe.sh"
grep -q 'LZH(' "$work/recipe/client.c" || fail "README.md shows no C program"
grep -q 'pkg-config' "$work/recipe/recipe.sh" || fail "README.md shows no pkg-config commands"
printf '#!/bin/sh\nexec "%s" %s "$@"\n' "$cc" "$extra" >"$work/tools/cc"
chmod +x "$work/tools/cc"
cp "$disks/DISK1/README.TXT" "$work/recipe/README.TXT"
(cd "$work/recipe" && env -i HOME="$HOME" PATH="$work/tools:$PATH" bash -eu recipe.sh) \
  >"$work/recipe.log" 2>&1 || { cat "$work/recipe/recipe.sh" "$work/recipe.log"; fail "the README's recipe"; }
grep -q '^status -1: ' "$work/recipe.log" || { cat "$work/recipe.log"; fail "the README's program did not pack"; }
export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --variable=libdir mopak2)" -ef "$libdir" ] || fail "pkg-config names another libdir"
unset PKG_CONFIG_PATH

# No installed program or library searches the current folder for libraries: an empty entry in
# its search path (RUNPATH or RPATH) would mean just that.
for f in "$prefix"/bin/* "$prefix"/lib/*.so; do
  [ -f "$f" ] || continue
  path=$(readelf -d "$f" 2>/dev/null | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  case ":$path:" in
    *::*) [ -z "$path" ] || fail "$f searches the current folder for libraries (path $path)" ;;
  esac
done

# Everything below runs from a moved prefix: what was installed finds what it needs relative to
# its own place.
module=$(sed -n 's|^-- Installing: \(.*\)/mopak2\.py$|\1|p' "$work/install.log")
case "$module" in
  "$prefix"/lib/python3*/dist-packages) ;;
  *) fail "the Python module went to '$module', not lib/python3.X/dist-packages" ;;
esac
mv "$prefix" "$work/moved"
module=$work/moved${module#"$prefix"}
prefix=$work/moved
libdir=$prefix${libdir#"$HOME/.local"}

"$prefix/bin/mopak2" --help >/dev/null || fail "the installed mopak2 does not start"
"$prefix/bin/mopak2" expand -k "$work/recipe/README.TX_" -o "$work/readme.again" || fail "installed mopak2 expand"
cmp "$work/recipe/README.TXT" "$work/readme.again" || fail "the README's program packed differently"
"$prefix/bin/mopak2" extract -q "$disks/DISK1" "$work/extracted" || fail "installed mopak2 extract"

# The installed module loads the installed library by itself.
if [ -n "$python" ]; then
  env -i HOME="$HOME" PATH="$PATH" PYTHONPATH="$module" \
      ${python_preload:+LD_PRELOAD="$python_preload" ASAN_OPTIONS=detect_leaks=0} \
      "$python" - "$module" "$libdir" "$work" <<'PY' || fail "the installed Python module"
import os
import sys

import mopak2

module, libdir, work = sys.argv[1:]
assert os.path.dirname(mopak2.__file__) == module, mopak2.__file__
library = mopak2.load()
assert os.path.samefile(library.path, os.path.join(libdir, "libmopak2.so")), library.path
source = os.path.join(work, "recipe", "README.TXT")
packed = os.path.join(work, "readme.py_")
size, packed_size = mopak2.pack(source, packed)
assert (size, packed_size) == (os.path.getsize(source), os.path.getsize(packed))
with open(os.path.join(work, "recipe", "README.TX_"), "rb") as f:
    assert f.read() == open(packed, "rb").read(), "the module packs as the C program does"
print("the installed module loaded", library.path)
PY
else
  echo "no Python interpreter given: the installed Python module is not tried"
fi

# The installed kivo-setup installs the sample, loading the installed libmopak2.so for packed
# files.
"$prefix/bin/kivo-setup" --help | grep -q '^Usage: kivo-setup ' || fail "kivo-setup --help"
mkdir -p "$work/C"
(cd "$disks/DISK1" && "$prefix/bin/kivo-setup" --diskette "$disks/DISK1" --diskette "$disks/DISK2" \
   --drive "C=$work/C" --front-end "answers:$answers" </dev/null >"$work/setup.log" 2>&1) \
  || { cat "$work/setup.log"; fail "the installed kivo-setup failed"; }
for f in KIVOHELP.HLP KIVOSHOW.EXE README.TXT; do
  cmp "$work/C/KIVO/$f" "$work/extracted/PROG/$f" || fail "$f differs between kivo-setup and extract"
done
echo "installed, built against with pkg-config, and run from $prefix"
