#!/usr/bin/env bash
# Installs python/ with pip as a package, offline and without build isolation (setuptools as
# the system has it), into a folder of its own, and uses the installed module on the built
# library: what the README's pip command gives. Skipped (77) when pip, setuptools or wheel is
# missing.
#
# pip_install_test.sh PYTHON SOURCE-FOLDER LIBRARY PROJECT-VERSION
set -euo pipefail
python=$1 source=$2 library=$3 version=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/mopak2-pip-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

if ! "$python" -c 'import setuptools, wheel' 2>/dev/null || ! "$python" -m pip --version >/dev/null 2>&1; then
  echo "pip, setuptools or wheel is not installed for $python: skipped"
  exit 77
fi
# A copy, since the build leaves its work folders (build/, *.egg-info) in the source folder.
mkdir "$work/source"
cp "$source/pyproject.toml" "$source/mopak2.py" "$work/source/"
PIP_CONFIG_FILE=/dev/null PIP_NO_CACHE_DIR=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_ROOT_USER_ACTION=ignore \
  "$python" -m pip install --no-build-isolation --no-index --target "$work/site" "$work/source" \
  >"$work/pip.log" 2>&1 || { cat "$work/pip.log"; fail "pip install"; }
[ -f "$work/site/mopak2.py" ] || fail "pip installed no mopak2.py"
grep -qx "Version: $version" "$work/site/mopak2-$version.dist-info/METADATA" \
  || fail "the package's version is not $version"
cd "$work"
PYTHONPATH="$work/site" MOPAK2_LIBRARY="$library" "$python" - "$work/site" <<'PY' || fail "the pip-installed module"
import os
import sys

import mopak2

assert os.path.dirname(mopak2.__file__) == sys.argv[1], mopak2.__file__
data = b"packed by the module that pip installed\r\n" * 50
assert mopak2.expand_bytes(mopak2.pack_bytes(data)) == data
print("pip installed mopak2", mopak2.__version__, "into", sys.argv[1])
PY
