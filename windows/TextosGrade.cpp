#include "TextosGrade.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

namespace korva::TextosGrade {

namespace {

QHash<QString, QString> &localizados()
{
    static QHash<QString, QString> textos;
    return textos;
}

QString padrao(const QString &identificador)
{
    if (identificador == SemDados)
        return QCoreApplication::translate("korva::TextosGrade", "<Sem dados para exibir>");
    return {};
}

// A label over the top of the grid's viewport, as the grid kit writes its "no data" line; clicks go through it.
class AvisoSemDados : public QLabel
{
public:
    explicit AvisoSemDados(QAbstractItemView *grade)
        : QLabel(grade->viewport())
        , m_grade(grade)
    {
        setObjectName(QStringLiteral("avisoSemDados"));
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setForegroundRole(QPalette::PlaceholderText);
        grade->viewport()->installEventFilter(this);
        if (QAbstractItemModel *modelo = grade->model()) {
            connect(modelo, &QAbstractItemModel::modelReset, this, &AvisoSemDados::atualizar);
            connect(modelo, &QAbstractItemModel::layoutChanged, this, &AvisoSemDados::atualizar);
            connect(modelo, &QAbstractItemModel::rowsInserted, this, &AvisoSemDados::atualizar);
            connect(modelo, &QAbstractItemModel::rowsRemoved, this, &AvisoSemDados::atualizar);
        }
        atualizar();
    }

protected:
    bool eventFilter(QObject *observado, QEvent *evento) override
    {
        if (observado == parent() && evento->type() == QEvent::Resize)
            posicionar();
        return QLabel::eventFilter(observado, evento);
    }

    void changeEvent(QEvent *evento) override
    {
        QLabel::changeEvent(evento);
        if (evento->type() == QEvent::LanguageChange)
            atualizar();
    }

private:
    void atualizar()
    {
        setText(texto(SemDados));
        const QAbstractItemModel *modelo = m_grade->model();
        setVisible(modelo && modelo->rowCount() == 0);
        posicionar();
    }

    void posicionar()
    {
        const QWidget *area = parentWidget();
        setGeometry(0, 6, area->width(), fontMetrics().height() + 4);
    }

    QAbstractItemView *m_grade;
};

} // namespace

void definir(const QHash<QString, QString> &textos)
{
    localizados() = textos;
}

QString texto(const QString &identificador)
{
    const auto localizado = localizados().constFind(identificador);
    return localizado != localizados().cend() ? *localizado : padrao(identificador);
}

void mostrarSemDados(QAbstractItemView *grade)
{
    new AvisoSemDados(grade);
}

} // namespace korva::TextosGrade
