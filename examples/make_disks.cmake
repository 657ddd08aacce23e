# Builds the sample product's setup diskettes as folders DISK1 and DISK2 under OUT:
# plain files are copied, packed files (name ending in _) are made with the mopak2 tool, the
# package list with mkcfg, and SETUP.INI gets the number of bytes the installation writes.
#
# cmake -DSOURCE=<examples> -DOUT=<folder> -DMOPAK2=<tool> -DMKCFG=<tool> -DLIBRARY=<dll>
#       [-DEMULATOR=<program|argument|...>] [-DPACKER=<program>] [-DPROGRAM=<SETUP.EXE>]
#       -P make_disks.cmake
# EMULATOR runs the tools when they are programs of another system (Wine for Windows ones).
# PACKER, when given, packs each file in place of the mopak2 tool ("PACKER SOURCE TARGET").
# PROGRAM, when given, is the setup program put on the first diskette as SETUP.EXE (a Windows
# build's; the hosted one runs from the build folder).
# STRIP, when given, takes the debugging information out of the diskette's copy of the library,
# as a shipped library would be (a debugging build's would not fit a diskette image).
foreach(var SOURCE OUT MKCFG LIBRARY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_disks.cmake: ${var} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" emulator "${EMULATOR}")
set(product ${SOURCE}/product)
file(REMOVE_RECURSE ${OUT}/DISK1 ${OUT}/DISK2)
file(MAKE_DIRECTORY ${OUT}/DISK1 ${OUT}/DISK2)
set(total 0)

function(add_size file)
  file(SIZE ${file} size)
  math(EXPR sum "${total} + ${size}")
  set(total ${sum} PARENT_SCOPE)
endfunction()

# A plain file: copied under its own name.
function(plain disk source name)
  file(COPY_FILE ${source} ${OUT}/${disk}/${name})
  add_size(${source})
  set(total ${total} PARENT_SCOPE)
endfunction()

# A packed file: the name on the diskette ends in an underscore.
function(packed disk source name)
  if(PACKER)
    set(command ${emulator} ${PACKER} ${source} ${OUT}/${disk}/${name})
  else()
    set(command ${MOPAK2} pack -k ${source} -o ${OUT}/${disk}/${name})
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_disks.cmake: packing ${source} failed (${status})")
  endif()
  add_size(${source})
  set(total ${total} PARENT_SCOPE)
endfunction()

set(cfg ${OUT}/KIVO.CFG)
execute_process(COMMAND ${emulator} ${MKCFG} ${product}/KIVO_CFG.txt ${cfg} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_disks.cmake: writing the package list failed (${status})")
endif()

if(PROGRAM)
  # The program itself is not installed, so its size does not count.
  file(COPY_FILE ${PROGRAM} ${OUT}/DISK1/SETUP.EXE)
endif()
file(COPY_FILE ${LIBRARY} ${OUT}/DISK1/MOPAK2.DLL)
if(STRIP)
  execute_process(COMMAND ${STRIP} --strip-debug ${OUT}/DISK1/MOPAK2.DLL RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_disks.cmake: stripping the library's copy failed (${status})")
  endif()
endif()
add_size(${OUT}/DISK1/MOPAK2.DLL)
plain(DISK1 ${product}/README.TXT README.TXT)
plain(DISK1 ${cfg} KIVO.CFG)
packed(DISK1 ${product}/KIVOHELP.HLP KIVOHELP.HL_)
packed(DISK1 ${product}/media/SUNRISE.BMP SUNRISE.BM_)
packed(DISK1 ${product}/media/BIRDS.WAV BIRDS.WA_)
packed(DISK1 ${product}/media/WAVES.BMP WAVES.BM_)
packed(DISK1 ${product}/media/SURF.WAV SURF.WA_)
packed(DISK2 ${product}/KIVOSHOW.EXE KIVOSHOW.EX_)
packed(DISK2 ${product}/KIVOEDIT.EXE KIVOEDIT.EX_)
packed(DISK2 ${product}/KIVO.SCR KIVO.SC_)
packed(DISK2 ${product}/media/STARS.BMP STARS.BM_)
packed(DISK2 ${product}/media/OWL.WAV OWL.WA_)
plain(DISK2 ${product}/LICENSE.TXT LICENSE.TXT)
file(REMOVE ${cfg})

# The script itself is installed first and counts as well; its size depends on the digits of
# the total, so the total is settled in two rounds.
set(TOTAL_SIZE ${total})
configure_file(${SOURCE}/SETUP.INI.in ${OUT}/DISK1/SETUP.INI @ONLY NEWLINE_STYLE CRLF)
file(SIZE ${OUT}/DISK1/SETUP.INI script)
math(EXPR TOTAL_SIZE "${total} + ${script}")
configure_file(${SOURCE}/SETUP.INI.in ${OUT}/DISK1/SETUP.INI @ONLY NEWLINE_STYLE CRLF)
file(SIZE ${OUT}/DISK1/SETUP.INI script2)
math(EXPR TOTAL_SIZE "${total} + ${script2}")
configure_file(${SOURCE}/SETUP.INI.in ${OUT}/DISK1/SETUP.INI @ONLY NEWLINE_STYLE CRLF)
file(TOUCH ${OUT}/disks.stamp)
