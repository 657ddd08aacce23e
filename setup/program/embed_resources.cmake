# Writes a C++ file that registers a resource script with the hosted platform when the program
# starts, so that DialogBox finds its templates by name.
#
# cmake -DSCRIPT=<file.rc> -DNAME=<name shown in errors> -DOUTPUT=<file.cpp> -P embed_resources.cmake
file(READ ${SCRIPT} text)
# A raw string literal cannot hold its own end marker; the scripts never contain it.
string(FIND "${text}" ")rc_script\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "embed_resources.cmake: ${SCRIPT} holds the end marker of the literal")
endif()
file(WRITE ${OUTPUT}.tmp
"// Generated from ${NAME} by embed_resources.cmake.\n"
"#include \"platform/hosted/dialog_templates.h\"\n"
"namespace {\n"
"[[maybe_unused]] const bool registered = hosted::RegisterEmbeddedResourceScript(\"${NAME}\", R\"rc_script(${text})rc_script\");\n"
"} // namespace\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
