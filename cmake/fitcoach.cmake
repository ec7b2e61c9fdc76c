# fc_library(NAME DIR [DEPS ...])
# One static library from the .cpp/.c files directly in DIR. DEPS name the project libraries it
# builds on (documentation: the executables link every project library as one group, so the
# order of static libraries never matters) and the external packages it needs (linked).
# A folder without sources yet becomes an interface library.
set(FC_ALL_LIBRARIES "" CACHE INTERNAL "")
function(fc_library name dir)
  set(external "")
  foreach(dep ${ARGN})
    if(dep MATCHES "::")
      list(APPEND external ${dep})
    endif()
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${external})
    set(FC_ALL_LIBRARIES ${FC_ALL_LIBRARIES} ${name} CACHE INTERNAL "")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${external})
  endif()
endfunction()

# fc_link_all(TARGET): every project library, resolved as one group.
function(fc_link_all target)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${FC_ALL_LIBRARIES}>" fc_newdelete)
endfunction()
