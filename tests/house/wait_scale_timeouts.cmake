# The scale the CTest timeouts take for a PRADELIN_WAIT_SCALE, against the
# range the tests themselves accept. cmake -DROOT=<source> -P this file.
include(${ROOT}/cmake/PradelinWaitScale.cmake)
# text=thousandths
set(cases
    "=3000" "3=3000" "1=1000" "0.5=1000" "0.01=1000" "0.0099=3000" "0=3000" "2.5=2500"
    "1.23456=1234" " 7 =7000" "007=7000" "1000=1000000" "1000.000=1000000" "1000.0001=3000"
    "1001=3000" "99999999999999999999999999=3000" "00000000000000000000000005=5000"
    "abc=3000" "-2=3000")
set(bad 0)
foreach(c IN LISTS cases)
  string(FIND "${c}" "=" at REVERSE)
  string(SUBSTRING "${c}" 0 ${at} text)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${c}" ${at} -1 want)
  pradelin_wait_scale_milli(got "${text}")
  if(NOT got EQUAL want)
    message("'${text}': ${got} thousandths, not ${want}")
    math(EXPR bad "${bad} + 1")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "${bad} scale(s) wrong")
endif()
