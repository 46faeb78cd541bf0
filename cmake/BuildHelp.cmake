# Compiles the help pages of one language (the folder SRC with its project file Help.hhp) into the
# compiled help file OUT with chmcmd, whole or not at all.
find_program(CHMCMD chmcmd REQUIRED)
get_filename_component(outdir "${OUT}" DIRECTORY)
get_filename_component(outname "${OUT}" NAME)
set(stage "${OUT}.stage")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}" "${outdir}")
file(GLOB pages "${SRC}/*")
file(COPY ${pages} DESTINATION "${stage}")
execute_process(COMMAND ${CHMCMD} --verbosity 0 Help.hhp WORKING_DIRECTORY "${stage}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${stage}/${outname}")
  file(REMOVE_RECURSE "${stage}")
  message(FATAL_ERROR "compiling the help pages of ${SRC} failed: ${out}${err}")
endif()
file(RENAME "${stage}/${outname}" "${OUT}")
file(REMOVE_RECURSE "${stage}")
