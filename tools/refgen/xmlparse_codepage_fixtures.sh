#!/usr/bin/env bash
# Code-page fixtures for the conversion tests of foundation/xmlparse, made with `uconv` of
# Debian's icu-devtools package (apt-get install icu-devtools).
#
# For each code page (cp1252, windows-31j, GBK, Big5) a UTF-8 sample text is converted with
#   uconv -f UTF-8 -t <code page>       -> tests/golden/cp/<name>.cp      (the code-page bytes)
#   uconv -f UTF-8 -t UTF-16LE          -> tests/golden/cp/<name>.u16le   (the same text in UTF-16)
# and the sample itself is kept as tests/golden/cp/<name>.u8. The script checks that converting
# the code-page bytes back (uconv -f <code page> -t UTF-8) gives the sample again, so that every
# fixture converts both ways. Any character without a mapping stops the script (--callback stop).
#
# Run:  tools/refgen/xmlparse_codepage_fixtures.sh
set -euo pipefail

# Paths are relative to the repository root, found from this script's own location.
cd "$(dirname "$0")/../.."

OUT=foundation/xmlparse/tests/golden/cp
mkdir -p "$OUT"

make_fixture() {
  local name="$1" codepage="$2" text="$3"
  printf '%s\n' "$text" > "$OUT/$name.u8"
  uconv --callback stop -f UTF-8 -t "$codepage" "$OUT/$name.u8" > "$OUT/$name.cp"
  uconv --callback stop -f UTF-8 -t UTF-16LE "$OUT/$name.u8" > "$OUT/$name.u16le"
  if ! uconv --callback stop -f "$codepage" -t UTF-8 "$OUT/$name.cp" | cmp -s - "$OUT/$name.u8"; then
    echo "$name: $codepage does not convert back to the sample" >&2
    exit 1
  fi
}

make_fixture cp1252 cp1252 \
  'Grüße aus Köln – „Zitat“ für 10 € … Œuvre, Žofie, Šárka ‰ † ‡ • ™ © ® ÿ ÀÉÎÕÜ ½ ¾ × ÷ ABC xyz 0123 !?'
make_fixture windows31j windows-31j \
  '日本語のテキスト：カタカナ、ひらがな、漢字。半角ｶﾀｶﾅ ①②③ Ⅰ Ⅱ ㈱ № ∑ ＡＢＣ ０１２ 「引用」 ABC xyz 0123 !?'
make_fixture gbk GBK \
  '中文文本：简体字，繁體字也可以。欧元€ 数字１２３ 《书名》 “引号” —— ABC xyz 0123 !?'
make_fixture big5 Big5 \
  '繁體中文測試：臺灣、香港。「引號」『書名』 數字１２３ ＡＢＣ 電腦 ABC xyz 0123 !?'
