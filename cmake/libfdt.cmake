# The imported target libfdt: Debian's static archive for armel, which also runs on bare metal.
set(ZORVO_LIBFDT "" CACHE FILEPATH "An ARM libfdt.a to link in place of Debian's")
set(ZORVO_LIBFDT_INCLUDE "" CACHE PATH "The folder that holds its libfdt.h")

set(debian_libfdt ${PROJECT_BINARY_DIR}/libfdt)
if(ZORVO_LIBFDT)
    set(libfdt_archive ${ZORVO_LIBFDT})
    set(libfdt_include ${ZORVO_LIBFDT_INCLUDE})
    if(NOT EXISTS ${libfdt_include}/libfdt.h)
        message(FATAL_ERROR "ZORVO_LIBFDT needs ZORVO_LIBFDT_INCLUDE, the folder with libfdt.h")
    endif()
else()
    set(libfdt_archive ${debian_libfdt}/libfdt.a)
    set(libfdt_include ${debian_libfdt}/include)
    if(NOT EXISTS ${libfdt_archive})
        execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/fetch-libfdt ${debian_libfdt}
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endif()

add_library(libfdt STATIC IMPORTED)
set_target_properties(libfdt PROPERTIES
    IMPORTED_LOCATION ${libfdt_archive}
    INTERFACE_INCLUDE_DIRECTORIES ${libfdt_include})
