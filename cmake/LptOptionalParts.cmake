# The parts of the build that need a tool the program does not (the icons, the man page, the
# port library's catalogues) are built where their tools are found and left out where they are
# not, each with its line in the summary that configuring ends with. The Debian package and CI
# build every part: with LPT_REQUIRE_ALL a part left out for want of its tool is an error.
include(FeatureSummary)
option(LPT_REQUIRE_ALL "Fail when a part is left out for want of its tool" OFF)

# lpt_optional_part(OPTION FEATURE DESCRIPTION PACKAGE...): OPTION, on by default, asks for the
# part; each PACKAGE (a find module of cmake/ or CMake's) is looked for, and the part is built,
# OPTION_BUILT, when all are found. Each package's purpose is the caller's to set.
function(lpt_optional_part option feature description)
    option(${option} "Build the ${feature}: ${description}" ON)
    set(built ${${option}})
    set(missing "")
    if(${option})
        foreach(package IN LISTS ARGN)
            find_package(${package})
            if(LPT_REQUIRE_ALL)
                set_package_properties(${package} PROPERTIES TYPE REQUIRED)
            else()
                set_package_properties(${package} PROPERTIES TYPE OPTIONAL)
            endif()
            if(NOT ${package}_FOUND)
                set(built OFF)
                list(APPEND missing ${package})
            endif()
        endforeach()
    endif()
    if(missing)
        list(JOIN missing ", " missing)
        string(APPEND description ": left out, ${missing} not found (${option})")
    elseif(NOT ${option})
        string(APPEND description ": left out (${option}=OFF)")
    else()
        string(APPEND description " (${option})")
    endif()
    add_feature_info("${feature}" "${built}" "${description}")
    set(${option}_BUILT ${built} PARENT_SCOPE)
endfunction()
