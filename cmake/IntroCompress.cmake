# Compresses a file as Debian wants its manual pages and changelogs: gzip -9n,
# with no name or time stamp inside, so the same text gives the same bytes.
#   intro_compress(INPUT OUTPUT)   OUTPUT is INPUT's name with .gz, in another folder
function(intro_compress input output)
  get_filename_component(folder ${output} DIRECTORY)
  get_filename_component(name ${output} NAME_WLE)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${input} ${folder}/${name}
    COMMAND gzip -9nf ${folder}/${name}
    DEPENDS ${input}
    COMMENT "Compressing ${name}"
    VERBATIM)
endfunction()
