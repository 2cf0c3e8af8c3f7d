# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the translations/*.ts files: every text the sources mark for translation is there (and
nothing else), and every one of them is translated, with the same placeholders and, where the
English has one, an accelerator. A text that puts a count before a word has plural forms (%n,
numerus), and French puts a non-breaking space before its high punctuation.

    python3 translations_test.py LUPDATE SOURCE_DIR GENERATED_SOURCE [LUPDATE_OPTION...]

GENERATED_SOURCE is the catalogue the build generates from the format table (FormatTable.h).
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# %1..%99, and the progress bar's %v, %m and %p.
PLACEHOLDER = re.compile(r"%(?:[1-9][0-9]?|[vmp])")


def messages(path):
    """(context, source) -> the message element, for every message of a .ts file."""
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            found[(name, message.findtext("source"))] = message
    return found


# A placeholder followed by a word reads as a count of something ("%1 jobs", "%1 Second"), which
# needs the language's plural forms, unless the word is a unit symbol (which never inflects) or a
# verb or a preposition after a name ("%1 must be ...", "Frame Size %1 cannot ...", "%1 in %2").
COUNT = re.compile(r'(?<!["\w])%[1-9]\s+([A-Za-z]+)\b(?!/)')
NOT_COUNTED = {"s", "ms", "kb", "kB", "Kbps", "px", "must", "cannot", "could", "is", "was", "has", "will",
               "in", "to", "from", "of", "at"}
# French: a narrow or ordinary non-breaking space, never a plain one, before : ; ? ! and », after «.
FRENCH_SPACING = re.compile(r" [:;?!»]|« ")


def counted_words(source):
    return [word for word in COUNT.findall(source) if word not in NOT_COUNTED]


def has_accelerator(text):
    return re.search(r"&[^&\s]", text.replace("&&", "")) is not None


def problems_of(message, french):
    source = message.findtext("source")
    translation = message.find("translation")
    if translation is None:
        return ["no translation"]
    kind = translation.get("type")
    found = []
    if kind in ("unfinished", "obsolete", "vanished"):
        found.append(f'marked type="{kind}"')
    numerus = message.get("numerus") == "yes"
    if not numerus and ("%n" in source or counted_words(source)):
        found.append(f"a count is put in without plural forms (\"{' '.join(counted_words(source)) or '%n'}\"): "
                     "use tr(text, nullptr, n) with %n or pass n")
    texts = [form.text or "" for form in translation.iter("numerusform")] if numerus else [translation.text or ""]
    if numerus and len(texts) != 2:
        found.append(f"{len(texts)} plural forms instead of 2")
    for text in texts:
        found += text_problems(source, text, french)
    return found


def text_problems(source, text, french):
    found = []
    if not text.strip():
        found.append("empty translation")
        return found
    if french and FRENCH_SPACING.search(text):
        found.append("a plain space beside French punctuation (use U+202F or U+00A0)")
    if sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(text)):
        found.append(f"placeholders {sorted(PLACEHOLDER.findall(text))} differ from the source's "
                     f"{sorted(PLACEHOLDER.findall(source))}")
    if has_accelerator(source) != has_accelerator(text):
        found.append("the accelerator (&) is " + ("missing" if has_accelerator(source) else "extra"))
    if source.count("&&") != text.count("&&"):
        found.append("a literal ampersand (&&) is lost")
    return found


def main():
    lupdate, source_dir, generated, options = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    ts_files = sorted(glob.glob(os.path.join(source_dir, "translations", "*.ts")))
    failures = []
    if len(ts_files) < 2:
        failures.append(f"expected the German and French .ts files, found {ts_files}")
    with tempfile.TemporaryDirectory() as work:
        for ts in ts_files:
            name = os.path.basename(ts)
            committed = messages(ts)
            # What the sources mark today, found by lupdate with the build's options.
            fresh_ts = os.path.join(work, name)
            shutil.copy(ts, fresh_ts)
            run = subprocess.run([lupdate, *options, "-I", source_dir,
                                  *(os.path.join(source_dir, d) for d in ("ui", "widgets", "app")), generated,
                                  "-ts", fresh_ts], capture_output=True, text=True)
            if run.returncode != 0:
                failures.append(f"{name}: lupdate failed: {run.stdout}{run.stderr}")
                continue
            fresh = messages(fresh_ts)
            for key in sorted(set(fresh) - set(committed)):
                failures.append(f"{name}: [{key[0]}] {key[1]!r} is marked for translation but not in the file "
                                "(cmake --build build --target update_translations, then translate it)")
            for key in sorted(set(committed) - set(fresh)):
                failures.append(f"{name}: [{key[0]}] {key[1]!r} is no longer in the sources")
            for key, message in sorted(committed.items()):
                for problem in problems_of(message, name.endswith("_fr.ts")):
                    failures.append(f"{name}: [{key[0]}] {key[1]!r}: {problem}")
    for failure in failures:
        print(failure)
    print(f"{len(ts_files)} translation files, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
