"""The MOPAK2 library (libmopak2.so) for Python, through ctypes.

Packing and expanding, on files and on bytes::

    import mopak2
    mopak2.pack("README.TXT", "README.TX_")          # (4620, 2222): both sizes
    mopak2.expand("README.TX_", "README.OUT")
    packed = mopak2.pack_bytes(b"some data" * 100)
    assert mopak2.expand_bytes(packed) == b"some data" * 100

The file and disk services with Python types::

    mopak2.exists("README.TXT")        # True
    mopak2.file_size("README.TXT")     # 4620, or None
    mopak2.file_date("README.TXT")     # datetime.date, or None
    mopak2.attributes("README.TXT")    # 0x20; raises DosError(2) for a missing file
    mopak2.file_name(r"C:\\DIR\\A.TXT")   # "A.TXT"

A failure of the codec raises LzhError, one of a file service that reports a DOS error raises
DosError; both are Mopak2Error and carry the library's code in ``status``.

Names are str (converted to the Windows character set; a character outside it raises
ValueError), bytes (passed as they are) or path objects. Without a virtual PC a name is a host
path, absolute or relative to the current directory. The library matches names without regard
to case; pack and expand (on files) use the source and target exactly as given.

pack and expand write into a new file beside the target and rename it into place only when the
run succeeded: a failed run leaves no file behind and an existing target as it was.

The library is looked up, in this order: the path given to ``load``, ``$MOPAK2_LIBRARY``, then
the system's library search (an installed libmopak2.so in a folder the loader knows).
"""
import ctypes
import ctypes.util
import datetime
import os
import tempfile
import threading

__all__ = [
    "Mopak2Error", "LzhError", "DosError", "load",
    "pack", "expand", "pack_bytes", "expand_bytes",
    "delete_file", "rename_file", "file_size", "exists", "copy_file", "file_name", "file_path",
    "file_extension", "file_date", "search_path", "attribute_description", "attributes",
    "set_attributes", "disk_free_space", "disk_space",
]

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

_DATE_ZERO = datetime.date(1899, 12, 30)
_NO_DATE = -999999
_ANSI = "cp1252"


class Mopak2Error(Exception):
    """A failure the library reported; status holds its code."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


class LzhError(Mopak2Error):
    """The codec failed: status is 1 to 8 (see LZH_STATUS); source and target name the files."""

    def __init__(self, status, source, target):
        cause = LZH_STATUS.get(status, "unknown status")
        super().__init__(status, f"{source} -> {target}: {cause} (status {status})")
        self.source = source
        self.target = target


class DosError(Mopak2Error):
    """A file service failed with a DOS error; status is the error code (2: file not found)."""

    def __init__(self, status, name):
        cause = DOS_ERRORS.get(status, "DOS error")
        super().__init__(status, f"{name}: {cause} (DOS error {status})")
        self.name = name


def _name(value):
    """A name as the library takes it: bytes in the Windows character set."""
    value = os.fspath(value)
    if isinstance(value, bytes):
        return value
    try:
        return value.encode(_ANSI)
    except UnicodeEncodeError:
        raise ValueError(f"{value}: the name has characters outside the Windows character set")


def _text(data):
    return data.decode(_ANSI, errors="replace")


_FACTORY = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.POINTER(ctypes.c_char), ctypes.c_uint16)


class _Library:
    """The loaded library, its exports declared, and the host strings of its text results."""

    def __init__(self, path):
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
        self.strings = {}
        self.next_handle = 1
        self.lock = threading.Lock()
        self.factory = _FACTORY(self._make_string)  # kept alive while the library may call it
        self.dll.MOPAK2_SetHostStringFactory(self.factory)

    def _make_string(self, chars, length):
        data = ctypes.string_at(chars, length) if length else b""
        with self.lock:
            handle = self.next_handle
            self.next_handle = self.next_handle % 0xFFFFFFFF + 1
            self.strings[handle] = data
        return handle

    def text(self, handle):
        with self.lock:
            data = self.strings.pop(handle, None)
        if data is None:
            raise Mopak2Error(0, "the library gave no text result")
        return _text(data)


_library = None
_library_lock = threading.Lock()


def _candidates():
    found = ctypes.util.find_library("mopak2")
    if found:
        yield found
    yield "libmopak2.so"


def load(path=None):
    """Loads the library (once; a later call with a path loads that one instead)."""
    global _library
    with _library_lock:
        if path is None and _library is not None:
            return _library
        if path is None:
            path = os.environ.get("MOPAK2_LIBRARY")
        if path is not None:
            _library = _Library(os.fspath(path))
            return _library
        errors = []
        for candidate in _candidates():
            try:
                _library = _Library(candidate)
                return _library
            except OSError as error:
                errors.append(str(error))
        raise OSError("libmopak2.so cannot be loaded: " + "; ".join(errors))


def _lzh(source, target, mode, shown_source, shown_target):
    sizes = [ctypes.c_int32(0) for _ in range(3)]
    load().dll.LZH(_name(source), _name(target), mode, *(ctypes.byref(s) for s in sizes))
    status, source_size, target_size = (s.value for s in sizes)
    if status != LZH_OK:
        raise LzhError(status, shown_source, shown_target)
    return source_size, target_size


def _transform(source, target, mode):
    source = os.fspath(source)
    target = os.fspath(target)
    if not os.path.isfile(source):
        raise LzhError(3, source, target)
    if os.path.isdir(target):
        raise LzhError(4, source, target)
    folder, base = os.path.split(os.fsdecode(target))
    try:
        descriptor, pending = tempfile.mkstemp(dir=folder or ".", prefix="." + base + ".")
    except OSError:
        raise LzhError(4, source, target) from None
    os.close(descriptor)
    try:
        sizes = _lzh(source, pending, mode, source, target)
        os.replace(pending, target)
        return sizes
    except BaseException:
        if os.path.exists(pending):
            os.unlink(pending)
        raise


def pack(source, target):
    """Packs the file source into target; returns (source size, packed size)."""
    return _transform(source, target, b"E")


def expand(source, target):
    """Expands the packed file source into target; returns (packed size, expanded size)."""
    return _transform(source, target, b"D")


def _on_bytes(data, mode):
    with tempfile.TemporaryDirectory(prefix="mopak2-") as folder:
        source = os.path.join(folder, "in")
        target = os.path.join(folder, "out")
        with open(source, "wb") as f:
            f.write(data)
        _lzh(source, target, mode, "the bytes given", "the result")
        with open(target, "rb") as f:
            return f.read()


def pack_bytes(data):
    """The packed form of data (bytes); raises LzhError(8) for empty data."""
    return _on_bytes(bytes(data), b"E")


def expand_bytes(data):
    """The bytes that the packed data expands to."""
    return _on_bytes(bytes(data), b"D")


def delete_file(name):
    """True when the file was deleted."""
    return load().dll.DELFILE(_name(name)) == -1


def rename_file(old, new):
    """True when the file was renamed (an existing file of the new name is never replaced)."""
    return load().dll.RENFILE(_name(old), _name(new)) == -1


def file_size(name):
    """The size in bytes of any file (hidden and system ones too), or None."""
    size = load().dll.GETFILESIZE(_name(name))
    return None if size < 0 else size


def exists(name):
    """True when a normal file (not hidden, not system, no directory) matches; wildcards work."""
    return load().dll.FILEEXIST(_name(name)) == -1


def copy_file(source, target):
    """True when source was copied into the new file target (an existing target stays)."""
    return load().dll.COPYFILE(_name(source), _name(target)) == -1


def file_name(path):
    """The text after the last ":" or "\\"."""
    lib = load()
    return lib.text(lib.dll.RETRIEVEFILENAME(_name(path)))


def file_path(path):
    """The text up to and including the last ":" or "\\"."""
    lib = load()
    return lib.text(lib.dll.RETRIEVEFILEPATH(_name(path)))


def file_extension(path):
    """The extension with its dot, or ""."""
    lib = load()
    return lib.text(lib.dll.FILEEXTENSION(_name(path)))


def file_date(name):
    """The date of the first normal file matching name, or None."""
    serial = load().dll.FILEDATE(_name(name))
    return None if serial == _NO_DATE else _DATE_ZERO + datetime.timedelta(days=serial)


def search_path(name, directories):
    """The first of name, then each directory of the list (a str with ";" between the
    directories, or a sequence of them) followed by name, that is a normal file; or None."""
    if not isinstance(directories, (str, bytes)):
        directories = b";".join(_name(d) for d in directories)
    lib = load()
    found = lib.text(lib.dll.FSEARCH(_name(name), _name(directories)))
    return found or None


def attribute_description(name):
    """The attributes in words ("Read-only/Archive"); raises DosError when they cannot be read."""
    lib = load()
    value = lib.dll.FATTRIBVAL(_name(name))
    if value < 0:
        raise DosError(-value, os.fsdecode(os.fspath(name)))
    return lib.text(lib.dll.FATTRIBDESCR(_name(name)))


def attributes(name):
    """The attribute bits (0x01 read-only, 0x02 hidden, 0x04 system, 0x10 directory, 0x20
    archive); raises DosError when they cannot be read."""
    value = load().dll.FATTRIBVAL(_name(name))
    if value < 0:
        raise DosError(-value, os.fsdecode(os.fspath(name)))
    return value


def set_attributes(name, value):
    """Sets the attribute bits; raises DosError on failure."""
    result = load().dll.FILESETATTRIB(_name(name), value)
    if result != 0:
        raise DosError(-result, os.fsdecode(os.fspath(name)))


def disk_free_space(drive):
    """Free bytes of the drive named by the first letter (at most 2147483647), or None for a
    drive that does not exist."""
    value = load().dll.DISKFREESPACE(_name(drive))
    return None if value < 0 else value


def disk_space(drive):
    """Total bytes of the drive, as disk_free_space."""
    value = load().dll.DISKSPACE(_name(drive))
    return None if value < 0 else value
