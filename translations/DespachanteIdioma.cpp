#include "DespachanteIdioma.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcIdioma, "korva.language")

namespace korva {

namespace {

const QString pasta = QStringLiteral(":/korva/i18n/");

// The module's texts are written in Portuguese and Qt's in English: those languages need no file of their own.
struct Arquivos
{
    const char *modulo;
    const char *qt;
};

Arquivos arquivosDe(int idioma)
{
    switch (idioma) {
    case DespachanteIdioma::Espanhol:
        return { "korva_es.qm", "qtbase_es.qm" };
    case DespachanteIdioma::Ingles:
        return { "korva_en.qm", nullptr };
    default:
        return { nullptr, "qtbase_pt_BR.qm" };
    }
}

std::unique_ptr<QTranslator> instalar(const char *arquivo)
{
    if (!arquivo)
        return {};
    auto tradutor = std::make_unique<QTranslator>();
    if (!tradutor->load(pasta + QLatin1String(arquivo))) {
        // Built into the module: missing only when the build is broken; the texts stay as written.
        qCWarning(lcIdioma) << "translation not found:" << arquivo;
        return {};
    }
    QCoreApplication::installTranslator(tradutor.get());
    return tradutor;
}

} // namespace

DespachanteIdioma::DespachanteIdioma() = default;

DespachanteIdioma::~DespachanteIdioma()
{
    remover();
}

QString DespachanteIdioma::nome(int idioma)
{
    switch (idioma) {
    case Espanhol:
        return QStringLiteral("Spanish");
    case Ingles:
        return QStringLiteral("English");
    default:
        return QStringLiteral("Portuguese");
    }
}

void DespachanteIdioma::ativar(int idioma)
{
    if (idioma < Portugues || idioma > Ingles)
        idioma = Portugues;
    if (m_instalado && idioma == m_ativo)
        return;
    remover();
    m_ativo = idioma;
    if (!QCoreApplication::instance())
        return;
    const Arquivos arquivos = arquivosDe(idioma);
    m_qt = instalar(arquivos.qt);
    m_modulo = instalar(arquivos.modulo);
    m_instalado = true;
}

void DespachanteIdioma::remover()
{
    // A translator takes itself off the application when it is destroyed.
    m_modulo.reset();
    m_qt.reset();
    m_instalado = false;
}

} // namespace korva
