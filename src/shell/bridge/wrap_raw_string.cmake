# cmake -DIN=file -DOUT=file.inc -P wrap_raw_string.cmake: the file's text as one C++ raw
# string literal, for #include inside an initialiser.
file(READ ${IN} text)
string(FIND "${text}" ")LUMOQ_RAW\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's closing delimiter")
endif()
file(WRITE ${OUT}.tmp "R\"LUMOQ_RAW(${text})LUMOQ_RAW\"\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
