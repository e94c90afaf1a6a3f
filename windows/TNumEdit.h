#pragma once

#include <QLineEdit>

// A numeric edit: only digits, the locale's decimal separator (typed as a comma or a point) and the sign get in;
// the decimal places are kept to Decimals; out of focus it shows the value formatted, with thousands separators
// when ShowSeparator is set. A range (MinValue, MaxValue, both 0 for none) is checked when the focus leaves.
class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
public:
    explicit TNumEdit(QWidget *parent = nullptr);

    double Value() const;
    void setValue(double value);
    int Decimals() const { return FDecimals; }
    void setDecimals(int decimals);
    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignment(Qt::Alignment alignment) { QLineEdit::setAlignment(alignment); }
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool show);
    double MinValue() const { return FMinValue; }
    void setMinValue(double value) { FMinValue = value; }
    double MaxValue() const { return FMaxValue; }
    void setMaxValue(double value) { FMaxValue = value; }

    // The text while editing (fixed notation) and the one painted out of focus.
    QString textoEdicao() const;
    QString textoExibido() const;
    bool foraDaFaixa() const;

    static QChar separadorDecimal();

signals:
    void OnOutOfRange(TNumEdit *sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void teclaDigitada(QChar tecla);
    void inserir(QChar tecla);

    int FDecimals = 2;
    double FMinValue = 0;
    double FMaxValue = 0;
    bool FShowSeparator = true;
    bool m_selecionarNoClique = false;
};
