# Writes OUTPUT, a C++ source that registers the text of the resource script INPUT (named NAME)
# with the hosted window system at program start. Run by hosted_embed_resources.
file(READ ${INPUT} text)
string(FIND "${text}" ")rc_script\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT}: the text holds the delimiter )rc_script\" and cannot be embedded")
endif()
file(WRITE ${OUTPUT}
"// Generated from ${NAME} by hosted_embed_resources; edit the resource script instead.
#include \"platform/hosted/user/dialog_templates.h\"

namespace {
const bool registered = hosted::RegisterEmbeddedResourceScript(\"${NAME}\", R\"rc_script(${text})rc_script\");
} // namespace
")
