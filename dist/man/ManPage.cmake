# Writes the man page from the user guide, then its gzip-compressed copy.
#
#   cmake -DGUIDE=docs/user-guide.md -DOUTPUT=lpt-test.1 -DVERSION=... -DRELEASE_DATE=...
#         -DAWK=awk -DGZIP=gzip -P ManPage.cmake
foreach(variable GUIDE OUTPUT VERSION RELEASE_DATE AWK GZIP)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "ManPage.cmake needs -D${variable}=...")
    endif()
endforeach()

# In the C locale, so that awk reads the guide's UTF-8 byte by byte, whichever awk it is.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
        ${AWK} -v version=${VERSION} -v date=${RELEASE_DATE}
        -f ${CMAKE_CURRENT_LIST_DIR}/markdown-to-man.awk ${GUIDE}
    OUTPUT_FILE ${OUTPUT}
    RESULT_VARIABLE result
    ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "The man page from ${GUIDE}: ${error}")
endif()

# -n: no name or time stamp in the compressed file, so that the same page gives the same bytes.
execute_process(COMMAND ${GZIP} -9 -n -c ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${OUTPUT}: ${result}")
endif()
