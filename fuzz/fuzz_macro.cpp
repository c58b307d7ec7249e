// Expands macro text made from the input with a few registered symbols. The only failure a
// macro text may cause is QzMacroerror; anything else escaping, a crash or a sanitizer report
// is a fault. A plain text (no brace, no backslash) that fits must come back unchanged.
#include "QzMacroExpanderUnit.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int MaxExpansion = 4095;

void registerSymbols(QzMacroExpander &e)
{
    e.AddToken(QStringLiteral("date"),
               [](const QString &, QString &value) { value = QStringLiteral("2024-05-17"); });
    e.AddToken(QStringLiteral("Echo"), [](const QString &name, QString &value) { value = name; });
    // Values that look like macro text must be inserted as they are.
    e.AddToken(QStringLiteral("raw"),
               [](const QString &, QString &value) { value = QStringLiteral("{date}\\n\\{"); });
    // Long values reach the output limit from short inputs.
    e.AddToken(QStringLiteral("big"),
               [](const QString &, QString &value) { value = QString(2000, QLatin1Char('b')); });
    e.AddToken(QStringLiteral("fifteen-chars15"),
               [](const QString &, QString &value) { value = QStringLiteral("15"); });
    e.AddToken(QStringLiteral("empty"), [](const QString &, QString &) {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QzMacroExpander macroExpander;
    static const bool registered = (registerSymbols(macroExpander), true);
    (void)registered;

    if (size == 0)
        return 0;
    // The first byte sets the trailing blank and how often the rest is repeated, so that
    // the output limit is met without huge inputs.
    const bool trailingSpace = (data[0] & 1) != 0;
    const int repeat = 1 + ((data[0] >> 1) & 7);
    const QString body
        = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString input = body.repeated(repeat);

    QString result;
    try {
        result = macroExpander.Expand(input, trailingSpace);
    } catch (const QzMacroerror &) {
        return 0;
    }

    if (result.size() > MaxExpansion + (trailingSpace ? 1 : 0))
        std::abort();
    if (trailingSpace && !result.endsWith(QLatin1Char(' ')))
        std::abort();
    const QString expanded = trailingSpace ? result.chopped(1) : result;
    if (!input.contains(QLatin1Char('{')) && !input.contains(QLatin1Char('\\'))
        && expanded != input)
        std::abort();
    return 0;
}
