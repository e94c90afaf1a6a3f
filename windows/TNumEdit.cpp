#include "TNumEdit.h"

#include "ExceptionGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

TNumEdit::TNumEdit(QWidget *parent)
    : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

QChar TNumEdit::separadorDecimal()
{
    const QString ponto = QLocale().decimalPoint();
    return ponto.isEmpty() ? QLatin1Char('.') : ponto.at(0);
}

void TNumEdit::setDecimals(int decimals)
{
    const double atual = Value();
    FDecimals = qBound(0, decimals, 255);
    setValue(atual);
}

void TNumEdit::setShowSeparator(bool show)
{
    FShowSeparator = show;
    update();
}

double TNumEdit::Value() const
{
    const QString texto = text();
    const QChar separador = separadorDecimal();
    QString numero;
    bool separadorVisto = false;
    for (const QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            numero.append(c);
        } else if (c == separador && !separadorVisto) {
            separadorVisto = true;
            numero.append(QLatin1Char('.'));
        }
    }
    if (numero.isEmpty() || numero == QLatin1String("."))
        return 0;
    const double valor = QLocale::c().toDouble(numero);
    return texto.trimmed().startsWith(QLatin1Char('-')) ? -valor : valor;
}

QString TNumEdit::textoEdicao() const
{
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    return local.toString(Value(), 'f', FDecimals);
}

QString TNumEdit::textoExibido() const
{
    if (!FShowSeparator)
        return textoEdicao();
    QLocale local;
    local.setNumberOptions(QLocale::DefaultNumberOptions);
    return local.toString(Value(), 'f', FDecimals);
}

void TNumEdit::setValue(double value)
{
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    setText(local.toString(value, 'f', FDecimals));
}

bool TNumEdit::foraDaFaixa() const
{
    if (FMinValue == 0 && FMaxValue == 0)
        return false;
    const double valor = Value();
    return valor < FMinValue || valor > FMaxValue;
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    const QString texto = event->text();
    const bool clipboard = event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste)
        || event->matches(QKeySequence::Cut);
    // Navigation and editing keys (arrows, Delete, Home, Enter, Tab, backspace) and the clipboard keys are the
    // line edit's; every other key that types something goes through the number's rules.
    if (clipboard || texto.isEmpty() || !texto.at(0).isPrint()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QApplication::beep();
        return;
    }
    korva::guard(this, [&] { teclaDigitada(texto.at(0)); });
}

void TNumEdit::inserir(QChar tecla)
{
    insert(QString(tecla));
}

void TNumEdit::teclaDigitada(QChar tecla)
{
    const QChar separador = separadorDecimal();
    if (tecla == QLatin1Char(',') || tecla == QLatin1Char('.'))
        tecla = separador;
    const bool digito = tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9');
    if (!digito && tecla != separador && tecla != QLatin1Char('-')) {
        QApplication::beep();
        return;
    }

    QString texto = text();
    const int cursor = cursorPosition();
    const bool selecao = hasSelectedText();
    const int inicioSelecao = selecao ? selectionStart() : cursor;
    const int fimSelecao = selecao ? selectionEnd() : cursor;
    const bool tudoSelecionado = selecao && inicioSelecao == 0 && fimSelecao == texto.size();

    if (tecla == QLatin1Char('-') && !tudoSelecionado) {
        // The sign belongs to the whole value; the caret stays by the digit it was next to.
        if (texto.startsWith(QLatin1Char('-'))) {
            texto.remove(0, 1);
            setText(texto);
            setCursorPosition(qMax(0, cursor - 1));
        } else {
            texto.prepend(QLatin1Char('-'));
            setText(texto);
            setCursorPosition(cursor + 1);
        }
        return;
    }
    if (tecla == QLatin1Char('-')) {
        inserir(tecla);
        return;
    }

    // Nothing goes in front of the minus sign.
    if (texto.startsWith(QLatin1Char('-')) && inicioSelecao == 0 && fimSelecao == 0)
        return;

    const qsizetype posicaoSeparador = texto.indexOf(separador);
    const bool separadorSubstituido
        = posicaoSeparador >= 0 && selecao && inicioSelecao <= posicaoSeparador && posicaoSeparador < fimSelecao;
    if (tecla == separador) {
        if (FDecimals == 0)
            return;
        if (posicaoSeparador >= 0 && !separadorSubstituido) {
            deselect();
            setCursorPosition(int(posicaoSeparador) + 1);
            return;
        }
        inserir(tecla);
        return;
    }

    // A digit behind the separator with the decimal places full overwrites, or at the end is refused.
    if (posicaoSeparador >= 0 && !selecao && cursor > posicaoSeparador
        && texto.size() - posicaoSeparador - 1 >= FDecimals) {
        if (cursor >= texto.size()) {
            QApplication::beep();
            return;
        }
        texto.insert(cursor, tecla);
        texto.chop(1);
        setText(texto);
        setCursorPosition(cursor + 1);
        return;
    }
    inserir(tecla);
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    setText(textoEdicao());
    selectAll();
    m_selecionarNoClique = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (m_selecionarNoClique) {
        m_selecionarNoClique = false;
        selectAll();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_selecionarNoClique = false;
    // Only a move to another control of the window counts as leaving; a pop-up or another window does not.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    korva::guard(this, [this] {
        if (!foraDaFaixa())
            return;
        if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
            emit OnOutOfRange(this);
        else
            QApplication::beep();
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
    });
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame opcao;
    initStyleOption(&opcao);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opcao, &painter, this);
    if (!hasFrame()) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &opcao, this);
    area = area.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setFont(font());
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    painter.drawText(area, int(horizontal | Qt::AlignVCenter), textoExibido());
}
