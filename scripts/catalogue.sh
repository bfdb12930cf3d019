#!/usr/bin/env bash
# The message catalogue of the core and the command line (GNU gettext). The texts are written in
# Japanese in the sources, marked by Tr, TrN and TrNoop; po/kadenzo.pot lists them and po/en.po
# holds their English translations.
#   catalogue.sh pot FILE   writes the texts of the sources to FILE (a .pot)
#   catalogue.sh update     brings po/kadenzo.pot and po/en.po up to date with the sources (new
#                           texts come untranslated into en.po, changed ones marked fuzzy)
#   catalogue.sh check      fails when a text of the sources has no English translation in
#                           po/en.po (missing, empty or fuzzy) or a translation breaks its %1..%9
set -euo pipefail
cd "$(dirname "$0")/.."

pot() {
  # Every source of the programs: the core, both front ends (the window's song thread says
  # texts of the core's kind too).
  find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$1.files"
  # Tr's and TrN's texts take their values as %1, %2 ... (Qt's form of format strings, which
  # msgfmt --check-format compares between the text and its translation).
  xgettext --from-code=UTF-8 --language=C++ --keyword --keyword=Tr:1 --keyword=TrN:1,2 \
    --keyword=TrNoop:1 --flag=Tr:1:qt-format --flag=TrN:1:qt-format --flag=TrN:2:qt-format \
    --add-comments=TRANSLATORS: --add-location=file --no-wrap \
    --qt --package-name=kadenzo --msgid-bugs-address="the Kadenzo issue tracker" \
    --copyright-holder="the Kadenzo authors" \
    --files-from="$1.files" --output="$1"
  rm -f "$1.files"
}

case "${1:-}" in
  pot)
    pot "$2"
    ;;
  update)
    pot po/kadenzo.pot
    # The date of the extraction changes at every run; it says nothing about the texts.
    sed -i '/^"POT-Creation-Date:/d' po/kadenzo.pot
    msgmerge --quiet --update --backup=none --no-wrap --add-location=file \
      po/en.po po/kadenzo.pot
    # Texts no longer in the sources go.
    msgattrib --no-obsolete --no-wrap --output-file=po/en.po po/en.po
    ;;
  check)
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    pot "$tmp/kadenzo.pot"
    status=0
    # Every text of the sources is in en.po with a translation that is neither empty nor fuzzy.
    if ! msgcmp po/en.po "$tmp/kadenzo.pot" 2>"$tmp/missing"; then
      echo "Texts of the sources without an English translation in po/en.po:"
      cat "$tmp/missing"
      status=1
    fi
    # en.po says every text with the same values; it compiles without a warning.
    if ! msgfmt --check --output-file=/dev/null po/en.po 2>"$tmp/format"; then
      cat "$tmp/format"
      status=1
    fi
    if msgattrib --only-fuzzy --no-obsolete po/en.po | grep -q '^msgid'; then
      echo "Fuzzy entries in po/en.po:"
      msgattrib --only-fuzzy --no-obsolete po/en.po
      status=1
    fi
    # Nothing in en.po that the sources no longer say.
    if msgattrib --only-obsolete po/en.po | grep -q '^#~ msgid'; then
      echo "Obsolete entries in po/en.po (run: cmake --build build --target update_catalogue):"
      status=1
    fi
    if [ $status = 0 ]; then
      echo "Every text of the sources has its English translation ($(grep -c '^msgid ' "$tmp/kadenzo.pot") entries)."
    fi
    exit $status
    ;;
  *)
    sed -n '2,10p' "$0"
    exit 2
    ;;
esac
