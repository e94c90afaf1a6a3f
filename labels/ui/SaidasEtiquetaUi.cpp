#include "SaidasEtiquetaUi.h"

#include "Error.h"
#include "MensagemEtiqueta.h"
#include "TF_MensagemPadrao.h"
#include "TGeraEtiquetaTesteira.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace korva::labels {

namespace {

void imprimirLinhas(const QString &impressora, const QString &texto, const QString &arquivoPdf)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!arquivoPdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(arquivoPdf);
    } else {
        if (impressora.isEmpty() || QPrinterInfo::printerInfo(impressora).isNull())
            throw Error(QStringLiteral("Impressora Padrão não localizada !"), impressora);
        printer.setPrinterName(impressora);
    }
    printer.setDocName(QStringLiteral("Spooler Document Name"));
    QPainter pintor;
    if (!pintor.begin(&printer))
        throw Error(QStringLiteral("Problemas ao abrir a porta TSPRN da impressora !"), impressora);
    pintor.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const int altura = pintor.fontMetrics().lineSpacing();
    const int limite = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    int y = altura;
    const QStringList linhas = QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n');
    for (const QString &linha : linhas) {
        if (y > limite) {
            printer.newPage();
            y = altura;
        }
        pintor.drawText(0, y, linha);
        y += altura;
    }
    if (!pintor.end())
        throw Error(QStringLiteral("Problemas ao fechar a conexão com a impressora !"), impressora);
}

} // namespace

DispositivoTexto criarDispositivoTextoQPrinter(const QString &arquivoPdf)
{
    return [arquivoPdf](const QString &impressora, const QString &texto) {
        // Painting belongs to the GUI thread; the label job waits for it there.
        std::exception_ptr falha;
        naJanela([&] {
            try {
                imprimirLinhas(impressora, texto, arquivoPdf);
            } catch (...) {
                falha = std::current_exception();
            }
        });
        if (falha)
            std::rethrow_exception(falha);
    };
}

void instalarSaidasEtiquetaUi()
{
    instalarExibidorMensagem([](const MensagemEtiqueta &mensagem) {
        const QString texto
            = mensagem.detalhe.isEmpty() ? mensagem.texto : mensagem.texto + QStringLiteral("\n\n") + mensagem.detalhe;
        ExibirMensagem(texto, mensagem.tamanhoFonte, mensagem.somErro);
    });
    instalarDispositivoTexto(criarDispositivoTextoQPrinter());
}

} // namespace korva::labels
