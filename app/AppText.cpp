// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppText.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// Set before any thread that formats numbers starts; read-only afterwards.
QLocale& NumberLocale() {
    // The C locale with digit grouping off, so DecimalText writes plain "1.5" until
    // SetNumberLanguage replaces this object.
    static QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        return c;
    }();
    return locale;
}

}  // namespace

std::string AppText(const char* context, const char* text) {
    return QCoreApplication::translate(context, text).toStdString();
}

std::string AppText(const char* context, const char* text, const char* disambiguation, int n) {
    return QCoreApplication::translate(context, text, disambiguation, n).toStdString();
}

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Only a single digit 1 to 9 after '%' counts, so "%12" reads as %1 followed by "2"; "%0"
        // and a trailing '%' are copied as they stand.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(pattern[i + 1] - '1');
            // A number beyond the values stays literal: FillIn("%1 of %3", {"a", "b"}) gives "a of
            // %3".
            if (n < values.size()) {
                out += *(values.begin() + n);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string DecimalText(double value, int decimals) {
    return NumberLocale().toString(value, 'f', decimals).toStdString();
}

void SetNumberLanguage(const std::string& language) {
    QLocale locale = language.empty() ? QLocale::c() : QLocale(QString::fromStdString(language));
    // Grouping stays off for a named language too, so German gives "1234,5", not "1.234,5".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    NumberLocale() = locale;
}
