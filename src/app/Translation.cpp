#include "app/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "app/Kept.h"
#include "platform/Tr.h"

namespace Gui::Translation {

namespace {

struct State {
    std::unique_ptr<QTranslator> own;  // the window's texts
    std::unique_ptr<QTranslator> qt;   // Qt's own texts
    Language::Code language = Language::Code::Japanese;
};

State& Current() {
    static State state;
    return state;
}

// The window's texts in language; nothing for Japanese, the language they are written in.
std::unique_ptr<QTranslator> OwnTexts(Language::Code language) {
    if (language == Language::Code::Japanese) return nullptr;
    const std::string_view name = Language::Name(language);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/kadenzo_") +
                          QLatin1String(name.data(), static_cast<qsizetype>(name.size())) +
                          QStringLiteral(".qm")))
        return nullptr;
    return translator;
}

}  // namespace

Language::Code AtStart(std::optional<Language::Choice> asked) {
    return Language::Choose(asked ? *asked : Kept::LanguageChoice());
}

void Install(Language::Code language) {
    State& state = Current();
    for (std::unique_ptr<QTranslator>* translator : {&state.own, &state.qt}) {
        if (*translator) QCoreApplication::removeTranslator(translator->get());
        translator->reset();
    }
    state.language = language;
    if (language == Language::Code::Japanese) {
        // Qt's texts are English; its Japanese ones come from Qt's translations.
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        QLocale::setDefault(japanese);
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            state.qt = std::move(qt);
    } else {
        // Numbers as the user's territory writes them in English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::system().territory()));
        state.own = OwnTexts(language);
    }
    for (QTranslator* translator : {state.own.get(), state.qt.get()})
        if (translator) QCoreApplication::installTranslator(translator);
    // The messages of the core (the reader's, the writer's) in the same language: after the
    // application object, which sets the process's locale.
    Catalogue::Use(language);
}

Language::Code Installed() {
    return Current().language;
}

QString Text(Language::Code language, const char* context, const char* source) {
    const std::unique_ptr<QTranslator> translator = OwnTexts(language);
    const QString text = translator ? translator->translate(context, source) : QString();
    return text.isEmpty() ? QString::fromUtf8(source) : text;
}

}  // namespace Gui::Translation
