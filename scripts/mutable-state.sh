#!/usr/bin/env bash
# Lists the variables that object files define in writable memory (.data, .bss and their
# thread-local kinds) and fails when one is not on the list below: a song, its settings and its
# messages belong to objects, so that songs can be converted side by side on threads. Constant
# tables land in read-only sections and are not listed.
#   mutable-state.sh OBJECT...
set -euo pipefail

# What must be process-wide, and why:
allowed=(
  # the temporary files a signal handler removes before the process ends, and the sections of
  # any thread that it waits for
  '(anonymous namespace)::gTemporaries'
  '(anonymous namespace)::gUnbroken'
  '(anonymous namespace)::gEnding'
  # the SIGBUS handler that turns a file shrinking under its mapping into a read error
  'FileIO::(anonymous namespace)::gGuards'
  'FileIO::(anonymous namespace)::gPrevious'
  'FileIO::(anonymous namespace)::gInstalled'
  'FileIO::(anonymous namespace)::gInstalling'
  # Qt's message handler is a plain function: what it holds back before the window is up, and
  # the language its no-display line is said in
  '(anonymous namespace)::gHeld'
  '(anonymous namespace)::gPrevious'
  '(anonymous namespace)::gLanguage'
  # the translators installed in the application, which Qt keeps for the whole process
  'Gui::Translation::(anonymous namespace)::Current()::state'
  # the language a program chose for the library's texts (kadenzo::SetLanguage), one value for
  # the whole process by its nature; an atomic that each call reads once as it starts
  'kadenzo::(anonymous namespace)::gChosenLanguage'
)

found=0
for object in "$@"; do
  # Object symbols (flag O) in writable sections; read-only data after relocation is not one.
  while IFS=$'\t' read -r section name; do
    # The standard library's, the option parser's and Qt's own (meta-type registrations),
    # pybind11's (the Python module's types, registered once per interpreter), and the address
    # sanitizer's markers beside each global (its one-definition-rule check).
    case "$name" in
      std::* | CLI::* | QtPrivate::* | "guard variable"* | DW.ref.* | qt_* | *"::staticMetaObject") continue ;;
      pybind11::* | pybind11_module_def_* | __odr_asan* | __asan_*) continue ;;
    esac
    ok=0
    for a in "${allowed[@]}"; do
      if [ "$name" = "$a" ]; then ok=1; fi
    done
    if [ $ok = 0 ]; then
      echo "$(basename "$object"): $name ($section)"
      found=1
    fi
  done < <(objdump -tC "$object" | awk -F'\t' '
    # "ADDRESS FLAGS SECTION<tab>SIZE NAME": the flags hold O for an object.
    {
      n = split($1, left, " ")
      section = left[n]
      if (n < 3 || left[n - 1] != "O") next
      if (section !~ /^\.(t?bss|t?data)/ || section ~ /^\.data\.rel\.ro/) next
      name = $2
      sub(/^[0-9a-f]+ +/, "", name)
      sub(/^\.hidden +/, "", name)
      print section "\t" name
    }')
done
if [ $found = 1 ]; then
  echo "Mutable state at namespace or class scope (above): give it to the song or the object that owns it."
  exit 1
fi
echo "No mutable state at namespace or class scope in $# object files."
