# The desktop program's texts in other languages: translations/kobaltrine_<lang>.ts, built
# into .qm files that are compiled into the program (":/translations"), so it finds them
# wherever it runs from. kobaltrine_en.ts holds only the English plural forms.
#
# `ninja update_translations` brings the .ts files up to date with the sources; the
# Translations test runs the same commands and fails while they would change anything.

# The test reads these too.
set(KOB_TRANSLATED_DIRS
  src/app src/files src/news src/chat src/dialogs src/widgets src/transferui src/trackerui
  src/accounts
  CACHE INTERNAL "The folders whose texts are translated")
set(KOB_TRANSLATIONS de fr)
set(kob_ts_dir ${PROJECT_SOURCE_DIR}/translations)

set(kob_ts_files)
foreach(lang ${KOB_TRANSLATIONS})
  list(APPEND kob_ts_files ${kob_ts_dir}/kobaltrine_${lang}.ts)
endforeach()
set(KOB_LUPDATE_OPTIONS -silent -no-obsolete -locations none)

add_custom_target(update_translations
  COMMAND Qt6::lupdate ${KOB_LUPDATE_OPTIONS} ${KOB_TRANSLATED_DIRS} -ts ${kob_ts_files}
  COMMAND Qt6::lupdate ${KOB_LUPDATE_OPTIONS} -pluralonly ${KOB_TRANSLATED_DIRS}
          -ts ${kob_ts_dir}/kobaltrine_en.ts
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  VERBATIM)

qt_add_lrelease(kobaltrine_gui
  TS_FILES ${kob_ts_files} ${kob_ts_dir}/kobaltrine_en.ts
  QM_FILES_OUTPUT_VARIABLE kob_qm_files)
qt_add_resources(kobaltrine_gui kobaltrine_translations
  PREFIX /translations
  BASE ${CMAKE_CURRENT_BINARY_DIR}
  FILES ${kob_qm_files})
