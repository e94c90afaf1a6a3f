#include "TDataModule_Library.h"

#include "Aliases.h"
#include "Connection.h"
#include "Error.h"
#include "PlantOptions.h"
#include "Query.h"
#include "Session.h"
#include "StationSettings.h"
#include "TextosGrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTextStream>

using namespace korva;
using namespace korva::db;

QStringList defaultDatabaseParams()
{
    return { QStringLiteral("NET PROTOCOL=TNS"), QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"), QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"), QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"), QStringLiteral("MAX ROWS=-1"), QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"), QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"), QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"), QStringLiteral("ROWSET SIZE=20"), QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"), QStringLiteral("DEFAULT COMPANY=1") };
}

TDataModule_Library::TDataModule_Library(QObject *parent)
    : QObject(parent)
    , m_params(defaultDatabaseParams())
{
    setObjectName(QStringLiteral("DataModule_Library"));
    // A creation that fails leaves no connector behind pointing at a data module that never was.
    DataModuleCreate();
    Aliases::setConnector(DataBase, [this] { connectByParams(); });
}

TDataModule_Library::~TDataModule_Library()
{
    Aliases::setConnector(DataBase, {});
    closeDatabase();
    korva::TextosGrade::definir({});
}

QString TDataModule_Library::param(const QString &name) const
{
    return sessionParameter(m_params, name);
}

void TDataModule_Library::closeDatasets()
{
    emit datasetsClosing();
}

void TDataModule_Library::closeDatabase()
{
    Aliases::release(DataBase);
    m_handle = nullptr;
    if (!m_ownConnection.isEmpty()) {
        closePlant(m_ownConnection);
        m_ownConnection.clear();
    }
}

void TDataModule_Library::adoptHandle(QSqlDatabase *handle)
{
    if (!handle || !handle->isOpen())
        throw Error(QStringLiteral("A conexão recebida do programa principal não está aberta."));
    m_handle = handle;
    Aliases::adopt(DataBase, *handle);
}

void TDataModule_Library::releaseHandle()
{
    // The connection is the host's: dropping our reference leaves it open.
    Aliases::release(DataBase);
    m_handle = nullptr;
}

void TDataModule_Library::DBSync(QSqlDatabase *handle)
{
    closeDatasets();
    closeDatabase();
    adoptHandle(handle);
    const QString parametros = LerParametrosSessao();
    releaseHandle();
    m_params = parametros.isEmpty() ? QStringList() : parametros.split(QStringLiteral("\r\n"));
    adoptHandle(handle);
    bool ok = false;
    const int language = param(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    setActiveLanguage(ok ? language : 1);
}

QString TDataModule_Library::LerParametrosSessao()
{
    static const QString marker = QStringLiteral("*BDE*");
    Query query;
    // substr() keeps the marker's asterisks and case literal on both engines.
    query << "select name, c_value from korva.korva_session where substr(name, 1, 5) = '*BDE*' order by n_value";
    query.exec();
    QStringList lines;
    while (query.next()) {
        QString name = query.value(QStringLiteral("name")).toString();
        name.remove(marker, Qt::CaseSensitive);
        lines.append(name + QLatin1Char('=') + query.value(QStringLiteral("c_value")).toString());
    }
    query.clear();
    query << "delete from korva.korva_session where substr(name, 1, 5) = '*BDE*'";
    query.exec();
    return lines.join(QStringLiteral("\r\n"));
}

void TDataModule_Library::SetEmpresa(double codigoEmpresa)
{
    setSessionCompanyOn(Aliases::database(DataBase), codigoEmpresa);
    Aliases::setSessionCompany(DataBase, codigoEmpresa);
}

// The role password is a setting of the station, never part of the program: KORVA_ROLE_PASSWORD or the
// [database] rolePassword of the user's korva/station settings.
static QString rolePassword()
{
    if (qEnvironmentVariableIsSet("KORVA_ROLE_PASSWORD"))
        return qEnvironmentVariable("KORVA_ROLE_PASSWORD");
    return korva::stationSettings()->value(QStringLiteral("database/rolePassword")).toString();
}

void TDataModule_Library::Database1AfterConnect(const QSqlDatabase &db)
{
    bool ok = false;
    const double empresa = QLocale().toDouble(param(QStringLiteral("DEFAULT COMPANY")).trimmed(), &ok);
    const QString password = rolePassword();
    Aliases::setRolePassword(password);
    setUpSession(db, ok ? empresa : 1.0, password);
}

void TDataModule_Library::connectByParams()
{
    PlantConfig config;
    const QString engine = param(QStringLiteral("ENGINE")).toLower();
    config.engine = engine.startsWith(QLatin1String("postgres")) ? Engine::Postgres : Engine::Sqlite;
    config.folder = param(QStringLiteral("PLANT FOLDER"));
    if (config.engine == Engine::Sqlite && config.folder.isEmpty())
        config.folder = defaultPlantFolder();
    config.host = param(QStringLiteral("SERVER NAME"));
    const int port = param(QStringLiteral("PORT")).toInt();
    config.port = port > 0 ? port : 5432;
    config.database = param(QStringLiteral("DATABASE NAME"));
    config.user = param(QStringLiteral("USER NAME"));
    if (config.engine == Engine::Postgres)
        config.password = qEnvironmentVariable("KORVA_DB_PASSWORD");

    const QString name = QStringLiteral("korva.module.") + DataBase;
    QSqlDatabase db = openPlant(config, name);
    m_ownConnection = name;
    Database1AfterConnect(db);
    Aliases::adopt(DataBase, db);
}

QString TDataModule_Library::activeLanguageName() const
{
    return korva::DespachanteIdioma::nome(m_language);
}

void TDataModule_Library::setActiveLanguage(int language)
{
    m_language = (language >= 1 && language <= 3) ? language : 1;
    siLangDispatcher_Main.ativar(m_language);
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (QFile::exists(path))
        loadLocalizer(path);
}

// The grid kit's translation file holds one section per language, in the order the file lists them; the texts
// are kept verbatim (commas and all), which QSettings' list parsing would not do.
void TDataModule_Library::loadLocalizer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
    QList<QPair<QString, QHash<QString, QString>>> languages;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            languages.append({ line.mid(1, line.size() - 2), {} });
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && !languages.isEmpty())
            languages.last().second.insert(line.left(equals).trimmed(), line.mid(equals + 1));
    }
    if (file.error() != QFile::NoError)
        throw Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
    if (languages.isEmpty())
        return;
    const auto &chosen = languages.size() >= 2 ? languages.at(1) : languages.last();
    m_localizerLanguage = chosen.first;
    m_localizerTexts = chosen.second;
    korva::TextosGrade::definir(m_localizerTexts);
}

QString TDataModule_Library::localizedText(const QString &key, const QString &fallback) const
{
    return m_localizerTexts.value(key, fallback);
}
