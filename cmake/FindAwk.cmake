# awk, which turns the user guide into the man page: Awk_EXECUTABLE.
find_program(Awk_EXECUTABLE NAMES awk mawk gawk)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Awk REQUIRED_VARS Awk_EXECUTABLE)
mark_as_advanced(Awk_EXECUTABLE)
