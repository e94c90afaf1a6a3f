#pragma once

#include "DespachanteIdioma.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

// The module's one database connection ("Data_Base", the component Database1) and its language settings.
// In normal use the host hands over its own open connection (DBSync); the module connects by itself only when a
// statement needs the database before that, from its parameter list.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    // DBSync's session work: adopts the host's connection, takes over its session parameters and language.
    void DBSync(QSqlDatabase *handle);

    void SetEmpresa(double codigoEmpresa);
    QString LerParametrosSessao();
    void Database1AfterConnect(const QSqlDatabase &db);
    void DataModuleCreate();

    // Database1's state.
    QStringList params() const { return m_params; }
    void setParams(const QStringList &params) { m_params = params; }
    QString param(const QString &name) const;
    bool holdsHandle() const { return m_handle != nullptr; }
    void closeDatasets();
    void closeDatabase();
    void adoptHandle(QSqlDatabase *handle);
    void releaseHandle();
    void connectByParams();

    // siLangDispatcher_Main: 1 Portuguese, 2 Spanish, 3 English.
    int activeLanguage() const { return m_language; }
    QString activeLanguageName() const;
    void setActiveLanguage(int language);

    // cxLocalizer: grid texts loaded from "traducaodevexpress.ini", empty when the file is absent; the grids show
    // them in place of their built-in texts while the data module exists.
    QString localizerLanguage() const { return m_localizerLanguage; }
    QString localizedText(const QString &key, const QString &fallback) const;
    void loadLocalizer(const QString &path);

signals:
    // Open models and queries on "Data_Base" close themselves before the connection changes.
    void datasetsClosing();

private:
    QStringList m_params;
    QSqlDatabase *m_handle = nullptr;
    QString m_ownConnection;
    int m_language = 1;
    korva::DespachanteIdioma siLangDispatcher_Main;
    QString m_localizerLanguage;
    QHash<QString, QString> m_localizerTexts;
};

// Design-time parameters of Database1, until DBSync replaces them.
QStringList defaultDatabaseParams();
