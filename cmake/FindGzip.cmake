# gzip, for the man page and the changelog as Debian installs them: Gzip_EXECUTABLE.
find_program(Gzip_EXECUTABLE gzip)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Gzip REQUIRED_VARS Gzip_EXECUTABLE)
mark_as_advanced(Gzip_EXECUTABLE)
