#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace korva {

// The language dispatcher: 1 Portuguese (the texts as the program writes them), 2 Spanish, 3 English.
// Activating a language installs on the application the module's translation and Qt's own for that language,
// in place of the ones it installed before; Qt then sends every window a language-change event and each window
// retitles itself. Destroying the dispatcher takes its translations off the application again.
// GUI thread only, like the application's translators.
class DespachanteIdioma
{
public:
    enum Idioma { Portugues = 1, Espanhol = 2, Ingles = 3 };

    DespachanteIdioma();
    ~DespachanteIdioma();
    DespachanteIdioma(const DespachanteIdioma &) = delete;
    DespachanteIdioma &operator=(const DespachanteIdioma &) = delete;

    // A number outside 1 to 3 means Portuguese. Activating the active language again changes nothing.
    void ativar(int idioma);
    int ativo() const { return m_ativo; }

    // "Portuguese", "Spanish", "English".
    static QString nome(int idioma);

private:
    void remover();

    int m_ativo = Portugues;
    bool m_instalado = false;
    std::unique_ptr<QTranslator> m_modulo;
    std::unique_ptr<QTranslator> m_qt;
};

} // namespace korva
