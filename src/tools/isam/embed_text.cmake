# Writes OUTPUT, a C++ source that defines the constant NAME (declared in
# tools/isam/builtin_lists.h) as the text of the file INPUT. Run with
# "cmake -P" at build time, so that an edited data file rebuilds the tool.
file(READ ${INPUT} text)
set(delimiter "qmxdata")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the text \")${delimiter}\"")
endif()
file(WRITE ${OUTPUT}
  "// Made at build time from ${SOURCE_NAME}; edit that file, not this one.\n"
  "#include \"tools/isam/builtin_lists.h\"\n\n"
  "namespace qmx {\n\n"
  "const std::string_view ${NAME} = R\"${delimiter}(${text})${delimiter}\";\n\n"
  "}  // namespace qmx\n")
