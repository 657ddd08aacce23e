"""The MOPAK2 library (libmopak2.so) for Python, through ctypes.

Packing and expanding, on files and on bytes::

    import mopak2
    mopak2.pack("README.TXT", "README.TX_")          # (4620, 2222): both sizes
    mopak2.expand("README.TX_", "README.OUT")
    mopak2.expand("README.TX_", "README.OUT", replace=True)   # README.OUT exists now
    packed = mopak2.pack_bytes(b"some data" * 100)
    assert mopak2.expand_bytes(packed) == b"some data" * 100

The file and disk services with Python types::

    mopak2.exists("README.TXT")        # True
    mopak2.file_size("README.TXT")     # 4620, or None
    mopak2.file_date("README.TXT")     # datetime.date, or None
    mopak2.attributes("README.TXT")    # 0x20; raises DosError(2) for a missing file
    mopak2.file_name(r"C:\\DIR\\A.TXT")   # "A.TXT"

A failure of the codec raises LzhError, one of a file service that reports a DOS error raises
DosError; both are Mopak2Error and carry the library's code in ``status``. An existing target of
pack or expand raises FileExistsError unless ``replace=True`` is given.

Names are str (converted to the Windows character set; a character outside it raises
ValueError), bytes (passed as they are) or path objects; the library takes at most 255 bytes of
a name and stops at a zero byte, so a longer name, or one holding a zero byte, raises ValueError
rather than reach another file. Without a virtual PC a name is a host path, absolute or relative
to the current directory. The library matches names without regard to case; pack and expand
(on files) use the source and target exactly as given, and the targets of pack, expand and
copy_file are host paths with "/" between folders.

Nothing is lost on failure: pack, expand and copy_file write into a new file in a new folder
beside the target and move it into place only when it is whole, so a failed run leaves no file
behind, an existing target stays as it was, and without ``replace`` an existing file is never
overwritten, not even one that appears while the work runs. The result of pack and expand gets
the source's permissions and times, as the mopak2 tool gives them.

The library is looked up, in this order: the path given to ``load``, ``$MOPAK2_LIBRARY``, the
libmopak2.so that ``cmake --install`` put in place with this module (an installed module finds
the library of its own installation), then the system's library search (an installed
libmopak2.so in a folder the loader knows).
"""
from __future__ import annotations

import contextlib
import ctypes
import ctypes.util
import datetime
import errno
import os
import shutil
import tempfile
import threading
from typing import Dict, Iterable, Iterator, Optional, Tuple, Union

__version__ = "0.1"  # the project's version (CMakeLists.txt); python/pyproject.toml reads it

__all__ = [
    "Mopak2Error", "LzhError", "DosError", "load",
    "pack", "expand", "pack_bytes", "expand_bytes",
    "delete_file", "rename_file", "file_size", "exists", "copy_file", "file_name", "file_path",
    "file_extension", "file_date", "search_path", "attribute_description", "attributes",
    "set_attributes", "disk_free_space", "disk_space",
]

#: A name as the module takes it.
Name = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
#: Data as pack_bytes and expand_bytes take it: bytes, bytearray, memoryview, ...
Data = Union[bytes, bytearray, memoryview]

LZH_OK = -1

# The codec's status codes and what they mean.
LZH_STATUS = {
    1: "a read of the source failed",
    2: "a write to the target fell short",
    3: "the source cannot be opened",
    4: "the target cannot be created",
    5: "the mode of work was not accepted",
    6: "the packed data is damaged or cut short",
    7: "the output overran after an earlier failure",
    8: "the source is empty",
}

# The DOS error codes the file services report (negated) and their meaning.
DOS_ERRORS = {
    2: "file not found",
    3: "path not found",
    4: "too many open files",
    5: "access denied",
    15: "invalid drive",
    32: "sharing violation",
}

# The longest text the library reads of an argument.
MAX_NAME = 255

# Where `cmake --install` put the library, relative to the folder of the installed module; the
# installation writes it into its copy of this file (None in the sources: no installation).
_INSTALLED_LIBRARY: Optional[str] = None

_DATE_ZERO = datetime.date(1899, 12, 30)
_NO_DATE = -999999
_ANSI = "cp1252"


class Mopak2Error(Exception):
    """A failure the library reported; status holds its code."""

    def __init__(self, status: int, message: str) -> None:
        super().__init__(message)
        self.status = status


class LzhError(Mopak2Error):
    """The codec failed: status is 1 to 8 (see LZH_STATUS); source and target name the files."""

    def __init__(self, status: int, source: str, target: str, detail: str = "") -> None:
        cause = detail or LZH_STATUS.get(status, "unknown status")
        super().__init__(status, f"{source} -> {target}: {cause} (status {status})")
        self.source = source
        self.target = target


class DosError(Mopak2Error):
    """A file service failed with a DOS error; status is the error code (2: file not found)."""

    def __init__(self, status: int, name: str) -> None:
        cause = DOS_ERRORS.get(status, "DOS error")
        super().__init__(status, f"{name}: {cause} (DOS error {status})")
        self.name = name


def _shown(value: Name) -> str:
    return os.fsdecode(os.fspath(value))


def _name(value: Name) -> bytes:
    """A name as the library takes it: bytes in the Windows character set, whole."""
    value = os.fspath(value)
    if isinstance(value, bytes):
        encoded = value
    else:
        try:
            encoded = value.encode(_ANSI)
        except UnicodeEncodeError:
            raise ValueError(
                f"{value}: the name has characters outside the Windows character set") from None
    if b"\0" in encoded:
        raise ValueError(f"{_shown(value)!r}: the name holds a zero byte, where the library "
                         "would end it")
    if len(encoded) > MAX_NAME:
        raise ValueError(f"{_shown(value)}: the name is {len(encoded)} bytes long; the library "
                         f"takes at most {MAX_NAME}")
    return encoded


def _text(data: bytes) -> str:
    return data.decode(_ANSI, errors="replace")


_FACTORY = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.POINTER(ctypes.c_char), ctypes.c_uint16)


class _Library:
    """The loaded library, its exports declared, and the host strings of its text results."""

    def __init__(self, path: str) -> None:
        self.path = path
        self.dll = ctypes.CDLL(path)
        text = ctypes.c_char_p
        int32 = ctypes.POINTER(ctypes.c_int32)
        signatures = {
            "LZH": (None, [text, text, text, int32, int32, int32]),
            "DELFILE": (ctypes.c_int16, [text]),
            "RENFILE": (ctypes.c_int16, [text, text]),
            "GETFILESIZE": (ctypes.c_int32, [text]),
            "FILEEXIST": (ctypes.c_int16, [text]),
            "COPYFILE": (ctypes.c_int32, [text, text]),
            "RETRIEVEFILENAME": (ctypes.c_uint32, [text]),
            "RETRIEVEFILEPATH": (ctypes.c_uint32, [text]),
            "FILEDATE": (ctypes.c_int32, [text]),
            "FILEEXTENSION": (ctypes.c_uint32, [text]),
            "FSEARCH": (ctypes.c_uint32, [text, text]),
            "FATTRIBDESCR": (ctypes.c_uint32, [text]),
            "FATTRIBVAL": (ctypes.c_int16, [text]),
            "FILESETATTRIB": (ctypes.c_int16, [text, ctypes.c_int16]),
            "DISKFREESPACE": (ctypes.c_int32, [text]),
            "DISKSPACE": (ctypes.c_int32, [text]),
            "MOPAK2_SetHostStringFactory": (ctypes.c_void_p, [_FACTORY]),
        }
        for name, (result, arguments) in signatures.items():
            function = getattr(self.dll, name)
            function.restype = result
            function.argtypes = arguments
        # The library hands every text result to this factory and returns its handle; the
        # text is taken back by handle at once.
        self.strings: Dict[int, bytes] = {}
        self.next_handle = 1
        self.lock = threading.Lock()
        self.factory = _FACTORY(self._make_string)  # kept alive while the library may call it
        self.dll.MOPAK2_SetHostStringFactory(self.factory)

    def _make_string(self, chars: "ctypes._Pointer[ctypes.c_char]", length: int) -> int:
        data = ctypes.string_at(chars, length) if length else b""
        with self.lock:
            handle = self.next_handle
            self.next_handle = self.next_handle % 0xFFFFFFFF + 1
            self.strings[handle] = data
        return handle

    def text(self, handle: int) -> str:
        with self.lock:
            data = self.strings.pop(handle, None)
        if data is None:
            raise Mopak2Error(0, "the library gave no text result")
        return _text(data)


_library: Optional[_Library] = None
_library_lock = threading.Lock()


def _candidates() -> Iterator[str]:
    if _INSTALLED_LIBRARY is not None:
        here = os.path.dirname(os.path.abspath(__file__))
        installed = os.path.normpath(os.path.join(here, _INSTALLED_LIBRARY))
        if os.path.exists(installed):
            yield installed
    found = ctypes.util.find_library("mopak2")
    if found:
        yield found
    yield "libmopak2.so"


def load(path: Optional[Name] = None) -> _Library:
    """Loads the library and returns it (its file in ``.path``): the one at path when given
    (a later call with a path loads that one instead), else the one loaded before, else the
    first that loads of $MOPAK2_LIBRARY, the installation's own and the system's; raises
    OSError when none loads."""
    global _library
    with _library_lock:
        if path is None and _library is not None:
            return _library
        if path is None:
            path = os.environ.get("MOPAK2_LIBRARY") or None
        if path is not None:
            _library = _Library(os.fsdecode(os.fspath(path)))
            return _library
        errors = []
        for candidate in _candidates():
            try:
                _library = _Library(candidate)
                return _library
            except OSError as error:
                errors.append(str(error))
        raise OSError("libmopak2.so cannot be loaded: " + "; ".join(errors))


def _lzh(source: Name, target: Name, mode: bytes, shown_source: str,
         shown_target: str) -> Tuple[int, int]:
    sizes = [ctypes.c_int32(0) for _ in range(3)]
    load().dll.LZH(_name(source), _name(target), mode, *(ctypes.byref(s) for s in sizes))
    status, source_size, target_size = (s.value for s in sizes)
    if status != LZH_OK:
        raise LzhError(status, shown_source, shown_target)
    return source_size, target_size


def _host_target(target: Name) -> str:
    """The target as a host path (str); a "\\" would make the library see other folders."""
    path = os.fsdecode(os.fspath(target))
    if "\\" in path:
        raise ValueError(f"{path}: a target is a host path, with \"/\" between folders")
    return path


def _exists_message(target: str) -> str:
    return f"{target}: already exists (pass replace=True to replace it)"


@contextlib.contextmanager
def _work_file_beside(target: str) -> Iterator[Optional[str]]:
    """A name for the work file in a new folder beside target, the folder removed at the end;
    None when the folder cannot be made."""
    folder = os.path.dirname(target) or "."
    try:
        work = tempfile.mkdtemp(dir=folder, prefix=".mopak2-")
    except OSError:
        yield None
        return
    try:
        yield os.path.join(work, "result")
    finally:
        shutil.rmtree(work, ignore_errors=True)


_RENAME_NOREPLACE = 1
_AT_FDCWD = -100
_libc = ctypes.CDLL(None, use_errno=True)
_renameat2 = getattr(_libc, "renameat2", None)
if _renameat2 is not None:
    _renameat2.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                           ctypes.c_uint]
    _renameat2.restype = ctypes.c_int


def _move_into_place(work: str, target: str, replace: bool) -> None:
    """Moves the work file onto target: over an existing one only when replace is true;
    without it an existing target raises FileExistsError, whenever it appeared."""
    if replace:
        os.replace(work, target)
        return
    error = errno.ENOSYS
    if _renameat2 is not None:
        if _renameat2(_AT_FDCWD, os.fsencode(work), _AT_FDCWD, os.fsencode(target),
                      _RENAME_NOREPLACE) == 0:
            return
        error = ctypes.get_errno()
    if error == errno.EEXIST:
        raise FileExistsError(error, _exists_message(target), target)
    if error not in (errno.EINVAL, errno.ENOSYS):
        raise OSError(error, os.strerror(error), target)
    # A file system without an exclusive rename: a new link fails on an existing name.
    try:
        os.link(work, target)
    except FileExistsError as exists:
        raise FileExistsError(exists.errno, _exists_message(target), target) from None
    os.unlink(work)


def _transform(source: Name, target: Name, mode: bytes, replace: bool) -> Tuple[int, int]:
    source = os.fsdecode(os.fspath(source))
    target = _host_target(target)
    if not os.path.isfile(source):
        raise LzhError(3, source, target)
    if os.path.isdir(target):
        raise LzhError(4, source, target, "the target is a directory")
    if os.path.lexists(target):
        if not replace:
            raise FileExistsError(errno.EEXIST, _exists_message(target), target)
        if os.path.exists(target) and os.path.samefile(source, target):
            raise LzhError(4, source, target, "the target is the source file itself")
    with _work_file_beside(target) as work:
        if work is None:
            raise LzhError(4, source, target)
        sizes = _lzh(source, work, mode, source, target)
        info = os.stat(source)
        os.chmod(work, info.st_mode & 0o7777)
        os.utime(work, ns=(info.st_atime_ns, info.st_mtime_ns))
        try:
            _move_into_place(work, target, replace)
        except FileExistsError:
            raise  # the target appeared meanwhile: said as for one that was there before
        except OSError as error:
            raise LzhError(4, source, target,
                           f"the target cannot be put in place ({error.strerror})") from None
        return sizes


def pack(source: Name, target: Name, *, replace: bool = False) -> Tuple[int, int]:
    """Packs the file source into target; returns (source size, packed size).

    An existing target raises FileExistsError unless replace is true; a failure raises
    LzhError and leaves no file behind and an existing target as it was."""
    return _transform(source, target, b"E", replace)


def expand(source: Name, target: Name, *, replace: bool = False) -> Tuple[int, int]:
    """Expands the packed file source into target; returns (packed size, expanded size).

    An existing target raises FileExistsError unless replace is true; a failure raises
    LzhError and leaves no file behind and an existing target as it was."""
    return _transform(source, target, b"D", replace)


def _data(data: Data, function: str) -> bytes:
    if isinstance(data, str):
        raise TypeError(f"{function}() takes bytes, not str: pass bytes, or encode the text "
                        "first (text.encode(\"utf-8\"), or the encoding it should have)")
    try:
        return bytes(memoryview(data))
    except TypeError:
        raise TypeError(f"{function}() takes bytes (or another bytes-like object), "
                        f"not {type(data).__name__}") from None


def _on_bytes(data: bytes, mode: bytes) -> bytes:
    with tempfile.TemporaryDirectory(prefix="mopak2-") as folder:
        source = os.path.join(folder, "in")
        target = os.path.join(folder, "out")
        with open(source, "wb") as f:
            f.write(data)
        _lzh(source, target, mode, "the bytes given", "the result")
        with open(target, "rb") as f:
            return f.read()


def pack_bytes(data: Data) -> bytes:
    """The packed form of data (bytes or another bytes-like object; a str raises TypeError);
    raises LzhError(8) for empty data."""
    return _on_bytes(_data(data, "pack_bytes"), b"E")


def expand_bytes(data: Data) -> bytes:
    """The bytes that the packed data (bytes or another bytes-like object) expands to; raises
    LzhError(6) for damaged data."""
    return _on_bytes(_data(data, "expand_bytes"), b"D")


def delete_file(name: Name) -> bool:
    """True when the file was deleted."""
    return load().dll.DELFILE(_name(name)) == -1


def rename_file(old: Name, new: Name) -> bool:
    """True when the file was renamed (an existing file of the new name, in any case, is never
    replaced)."""
    return load().dll.RENFILE(_name(old), _name(new)) == -1


def file_size(name: Name) -> Optional[int]:
    """The size in bytes of any file (hidden and system ones too), or None."""
    size = load().dll.GETFILESIZE(_name(name))
    return None if size < 0 else size


def exists(name: Name) -> bool:
    """True when a normal file (not hidden, not system, no directory) matches; wildcards work."""
    return load().dll.FILEEXIST(_name(name)) == -1


def copy_file(source: Name, target: Name) -> bool:
    """True when the file source was copied into the new file target (bytes only: the copy has
    the date of its making and no attributes).

    False, with nothing changed and nothing left behind, when the target exists (any file of
    that host name, hidden and system ones too, or a normal file whose name differs only in
    case; also one that appears during the copy), when no normal file matches source, or when
    the copy fails."""
    source_name = _name(source)
    target = _host_target(target)
    lib = load()
    if os.path.lexists(target) or lib.dll.FILEEXIST(_name(target)) == -1:
        return False
    with _work_file_beside(target) as work:
        if work is None or lib.dll.COPYFILE(source_name, _name(work)) != -1:
            return False
        try:
            _move_into_place(work, target, replace=False)
        except OSError:
            return False
    return True


def file_name(path: Name) -> str:
    """The text after the last ":" or "\\"."""
    lib = load()
    return lib.text(lib.dll.RETRIEVEFILENAME(_name(path)))


def file_path(path: Name) -> str:
    """The text up to and including the last ":" or "\\"."""
    lib = load()
    return lib.text(lib.dll.RETRIEVEFILEPATH(_name(path)))


def file_extension(path: Name) -> str:
    """The extension with its dot, or ""."""
    lib = load()
    return lib.text(lib.dll.FILEEXTENSION(_name(path)))


def file_date(name: Name) -> Optional[datetime.date]:
    """The date of the first normal file matching name, or None."""
    serial = load().dll.FILEDATE(_name(name))
    return None if serial == _NO_DATE else _DATE_ZERO + datetime.timedelta(days=serial)


def search_path(name: Name, directories: Union[str, bytes, Iterable[Name]]) -> Optional[str]:
    """The first of name, then each directory of the list (a str with ";" between the
    directories, or a sequence of them) followed by name, that is a normal file; or None."""
    if not isinstance(directories, (str, bytes)):
        directories = b";".join(_name(d) for d in directories)
    lib = load()
    found = lib.text(lib.dll.FSEARCH(_name(name), _name(directories)))
    return found or None


def attribute_description(name: Name) -> str:
    """The attributes in words ("Read-only/Archive"); raises DosError when they cannot be read."""
    lib = load()
    value = lib.dll.FATTRIBVAL(_name(name))
    if value < 0:
        raise DosError(-value, _shown(name))
    return lib.text(lib.dll.FATTRIBDESCR(_name(name)))


def attributes(name: Name) -> int:
    """The attribute bits (0x01 read-only, 0x02 hidden, 0x04 system, 0x10 directory, 0x20
    archive); raises DosError when they cannot be read."""
    value = load().dll.FATTRIBVAL(_name(name))
    if value < 0:
        raise DosError(-value, _shown(name))
    return value


def set_attributes(name: Name, value: int) -> None:
    """Sets the attribute bits (an int that fits the library's 16 bits, 0 to 0xFFFF); raises
    DosError on failure."""
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"set_attributes() takes the attributes as an int, "
                        f"not {type(value).__name__}")
    if not 0 <= value <= 0xFFFF:
        raise ValueError(f"{value}: the attributes are a 16-bit value, from 0 to 0xFFFF")
    result = load().dll.FILESETATTRIB(_name(name), value)
    if result != 0:
        raise DosError(-result, _shown(name))


def disk_free_space(drive: Name) -> Optional[int]:
    """Free bytes of the drive named by the first letter (at most 2147483647), or None for a
    drive that does not exist."""
    value = load().dll.DISKFREESPACE(_name(drive))
    return None if value < 0 else value


def disk_space(drive: Name) -> Optional[int]:
    """Total bytes of the drive, as disk_free_space."""
    value = load().dll.DISKSPACE(_name(drive))
    return None if value < 0 else value
