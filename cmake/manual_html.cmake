# Makes the manual page the desktop program opens: the README (GitHub-flavoured Markdown with
# tables) as a standalone HTML page.
#   cmake -DCMARK=cmark-gfm -DIN=README.md -DOUT=manual.html -P manual_html.cmake
execute_process(COMMAND ${CMARK} --extension table --to html ${IN}
  OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark-gfm could not convert ${IN}")
endif()
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>Mondoray</title>
<style>
body { max-width: 52em; margin: 2em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.5; }
pre, code { background: #f2f2f2; } pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; } th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; }
</style>
</head>
<body>
${body}</body>
</html>
")
