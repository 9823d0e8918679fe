# The wait scale the CTest timeouts take, as the tests read it when they run
# (host/wait_scale.cpp): a plain number from 0.01 to 1000, else 3. A
# timeout is the last resort behind the tests' own waits, so it never takes a
# scale below 1. Kept apart from the test set-up so that `cmake -P` can check it.

# The scale for `text` in thousandths, into `out`.
function(pradelin_wait_scale_milli out text)
  set(milli 3000)
  # Leading zeros dropped, so that the length of the whole part bounds it
  # before any arithmetic: no overflow, however long the text.
  if("${text}" MATCHES "^ *0*([0-9]+)(\\.([0-9]*))? *$")
    set(whole "${CMAKE_MATCH_1}")
    set(frac "${CMAKE_MATCH_3}000")
    string(SUBSTRING "${frac}" 0 3 head)
    string(SUBSTRING "${frac}" 3 -1 tail)
    string(LENGTH "${whole}" digits)
    if(digits LESS_EQUAL 4)
      math(EXPR m "${whole} * 1000 + 1${head} - 1000")
      # From 0.01 to 1000 inclusive; thousandths cut, so 1000 with more
      # digits beyond them is above.
      if(m GREATER_EQUAL 10 AND (m LESS 1000000 OR (m EQUAL 1000000 AND NOT tail MATCHES "[1-9]")))
        set(milli ${m})
      endif()
    endif()
  elseif(NOT "${text}" STREQUAL "")
    message(WARNING "PRADELIN_WAIT_SCALE='${text}' is not a plain number: "
                    "the test timeouts take scale 3")
  endif()
  if(milli LESS 1000)
    set(milli 1000)
  endif()
  set(${out} ${milli} PARENT_SCOPE)
endfunction()
