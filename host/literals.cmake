# Sets `variable` to `text` escaped to fit inside a quoted literal of C++ or JavaScript.
function(quoted_literal variable text)
  string(REPLACE "\\" "\\\\" literal "${text}")
  string(REPLACE "'" "\\'" literal "${literal}")
  string(REPLACE "\"" "\\\"" literal "${literal}")
  set(${variable} "${literal}" PARENT_SCOPE)
endfunction()
