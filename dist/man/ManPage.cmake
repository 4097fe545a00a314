# Writes the man page from its template and the README's tables, then its gzip-compressed copy.
#
#   cmake -DTEMPLATE=lpt-test.1.in -DREADME=README.md -DOUTPUT=lpt-test.1 -DVERSION=...
#         -DRELEASE_DATE=... -DLIBRARY_PATH=... -DMODULES_LOAD_PATH=... -P ManPage.cmake
foreach(variable TEMPLATE README OUTPUT VERSION RELEASE_DATE LIBRARY_PATH MODULES_LOAD_PATH)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "ManPage.cmake needs -D${variable}=...")
    endif()
endforeach()

# table(SECTION COLUMNS OUT): the README's table under "## SECTION" in man page markup.
function(table section columns out)
    execute_process(
        COMMAND awk -v "section=${section}" -v columns=${columns}
            -f ${CMAKE_CURRENT_LIST_DIR}/table-to-roff.awk ${README}
        OUTPUT_VARIABLE roff
        RESULT_VARIABLE result
        ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The man page's table \"${section}\": ${error}")
    endif()
    string(STRIP "${roff}" roff)
    set(${out} "${roff}" PARENT_SCOPE)
endfunction()

table("Settings of the port library" 3 settings)
table("Error messages and their fixes" 2 messages)

file(READ ${TEMPLATE} page)
foreach(pair
        "@LPT_SETTINGS_TABLE@|settings" "@LPT_MESSAGES_TABLE@|messages"
        "@PROJECT_VERSION@|VERSION" "@LPT_RELEASE_DATE@|RELEASE_DATE"
        "@LPT_LIBRARY_PATH@|LIBRARY_PATH" "@LPT_MODULES_LOAD_PATH@|MODULES_LOAD_PATH")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 placeholder)
    list(GET pair 1 value)
    string(FIND "${page}" "${placeholder}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${TEMPLATE} has no ${placeholder}")
    endif()
    string(REPLACE "${placeholder}" "${${value}}" page "${page}")
endforeach()
if(page MATCHES "@[A-Z_]+@")
    message(FATAL_ERROR "${TEMPLATE}: ${CMAKE_MATCH_0} is not filled in")
endif()

file(WRITE ${OUTPUT} "${page}")
# -n: no name or time stamp in the compressed file, so that the same page gives the same bytes.
execute_process(COMMAND gzip -9 -n -c ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${OUTPUT}: ${result}")
endif()
