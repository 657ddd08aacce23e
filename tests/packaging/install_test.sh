#!/usr/bin/env bash
# Installs the build into a temporary prefix with `cmake --install`, then uses only what was
# installed: builds a small C program against libmopak2 with pkg-config and runs it, and runs
# the installed mopak2 and setup on the sample diskettes, without any library search path.
#
# install_test.sh BUILD-DIR SAMPLE-DISKS ANSWERS C-COMPILER [EXTRA-C-FLAGS]
set -euo pipefail
build=$1 disks=$2 answers=$3 cc=$4 extra=${5:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/mopak2-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
unset LD_LIBRARY_PATH

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

libdir=$(sed -n 's|^-- Installing: \(.*\)/libmopak2\.so$|\1|p' "$work/install.log")
[ -n "$libdir" ] || fail "libmopak2.so was not installed"
for f in bin/mopak2 bin/setup include/mopak2/mopak2.h include/mopak2/mopak2_files.h \
         share/man/man1/mopak2.1 share/man/man1/setup.1; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done
[ -f "$libdir/pkgconfig/mopak2.pc" ] || fail "mopak2.pc was not installed"

# A C program built with what pkg-config says, loading the library by its run path only.
export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --variable=libdir mopak2)" -ef "$libdir" ] || fail "pkg-config names another libdir"
cat >"$work/client.c" <<'C'
#include <stdio.h>
#include <mopak2.h>

/* Packs argv[1] into argv[2], expands that into argv[3], and checks the sizes and the file
 * services' view of the result. */
int main(int argc, char** argv) {
    int32_t status = 0, in = 0, out = 0, original = 0;
    if (argc != 4) return 2;
    LZH(argv[1], argv[2], "E", &status, &original, &out);
    if (status != LZH_OK) { fprintf(stderr, "pack: status %d\n", (int)status); return 1; }
    LZH(argv[2], argv[3], "D", &status, &in, &out);
    if (status != LZH_OK) { fprintf(stderr, "expand: status %d\n", (int)status); return 1; }
    if (out != original || GETFILESIZE(argv[3]) != original || FILEEXIST(argv[3]) != -1) {
        fprintf(stderr, "sizes: %d %d %d\n", (int)original, (int)out, (int)GETFILESIZE(argv[3]));
        return 1;
    }
    printf("%d -> %d -> %d\n", (int)original, (int)in, (int)out);
    return 0;
}
C
# shellcheck disable=SC2046,SC2086
"$cc" $extra -o "$work/client" "$work/client.c" $(pkg-config --cflags --libs mopak2) \
  -Wl,-rpath,"$(pkg-config --variable=libdir mopak2)" || fail "the client does not build"
cp "$disks/DISK1/README.TXT" "$work/readme.txt"
"$work/client" "$work/readme.txt" "$work/readme.tx_" "$work/readme.out" || fail "the client failed"
cmp "$work/readme.txt" "$work/readme.out" || fail "the client's round trip differs"

# The installed tool finds its libraries beside it (../lib), wherever the prefix is.
mv "$prefix" "$work/moved"
prefix=$work/moved
"$prefix/bin/mopak2" --help >/dev/null || fail "the installed mopak2 does not start"
"$prefix/bin/mopak2" expand -k "$work/readme.tx_" -o "$work/readme.again" || fail "installed mopak2 expand"
cmp "$work/readme.txt" "$work/readme.again" || fail "the installed mopak2 expands differently"
"$prefix/bin/mopak2" extract -q "$disks/DISK1" "$work/extracted" || fail "installed mopak2 extract"

# The installed setup installs the sample, loading the installed libmopak2.so for packed files.
mkdir -p "$work/C"
(cd "$disks/DISK1" && "$prefix/bin/setup" --diskette "$disks/DISK1" --diskette "$disks/DISK2" \
   --drive "C=$work/C" --front-end "answers:$answers" </dev/null >"$work/setup.log" 2>&1) \
  || { cat "$work/setup.log"; fail "the installed setup failed"; }
for f in KIVOHELP.HLP KIVOSHOW.EXE README.TXT; do
  cmp "$work/C/KIVO/$f" "$work/extracted/PROG/$f" || fail "$f differs between setup and extract"
done
echo "installed, built against with pkg-config, and run from $prefix"
