#include "DesenhistaZpl.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <mutex>

namespace korva::zpl {

namespace {

struct Familias
{
    QString sans;
    QString mono;
};

const Familias &familias()
{
    static Familias f;
    static std::once_flag uma;
    std::call_once(uma, [] {
        auto carregar = [](const char *arquivo, const char *reserva) {
            const QString caminho = QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1StringView(arquivo);
            const int id = QFile::exists(caminho) ? QFontDatabase::addApplicationFont(caminho) : -1;
            const QStringList nomes = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            return nomes.isEmpty() ? QString::fromLatin1(reserva) : nomes.first();
        };
        f.sans = carregar("DejaVuSansCondensed-Bold.ttf", "DejaVu Sans Condensed");
        f.mono = carregar("DejaVuSansMono.ttf", "DejaVu Sans Mono");
    });
    return f;
}

// A ZPL font as a Qt font whose cell is altura dots high, drawn scaled across to the width the ZPL font asks.
struct FonteDesenho
{
    QFont fonte;
    double escalaX = 1;
    double ascendente = 0; // from the cell's top to the baseline
    double altura = 0;

    double largura(const QString &texto) const { return QFontMetricsF(fonte).horizontalAdvance(texto) * escalaX; }

    void escrever(QPainter &p, QPointF ponto, const QString &texto) const
    {
        p.save();
        p.translate(ponto);
        p.scale(escalaX, 1);
        p.drawText(QPointF(0, 0), texto);
        p.restore();
    }
};

// Widths at 100 %: font 0's letters at width = height, and a bitmap font's cell advance, in its height.
constexpr double larguraFonte0 = 0.885;

FonteDesenho fonteDesenho(const FonteZpl &zpl)
{
    FonteDesenho d;
    const bool escalavel = zpl.nome == '0';
    const int altura = qMax(1, zpl.altura);
    const int largura = qMax(1, zpl.largura);
    QFont f(escalavel ? familias().sans : familias().mono);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    if (escalavel) {
        // The printer's font 0 fills about 0.9 of its cell with capitals and descenders.
        f.setWeight(QFont::Bold);
        f.setStretch(QFont::SemiCondensed);
        f.setPixelSize(qMax(1, qRound(altura * 0.92)));
        d.escalaX = double(largura) / altura * larguraFonte0;
        d.ascendente = altura * 0.78;
    } else {
        // A bitmap cell: the glyph's box is the cell height; its advance the cell width and the gap after it.
        f.setPixelSize(qMax(1, qRound(altura * 0.95)));
        const double avanco = QFontMetricsF(f).horizontalAdvance(QLatin1Char('M'));
        d.escalaX = (largura + qMax(0, zpl.espaco)) / qMax(0.1, avanco);
        d.ascendente = altura * 0.78;
    }
    d.fonte = f;
    d.altura = altura;
    return d;
}

double rotacao(Orientacao o)
{
    switch (o) {
    case Orientacao::Girada90:
        return 90;
    case Orientacao::Invertida:
        return 180;
    case Orientacao::Girada270:
        return 270;
    default:
        return 0;
    }
}

// Moves the painter to an element whose unturned box is tamanho: ^FO names the top left of the turned box, ^FT the
// turned baseline (or bottom left) point, which is base dots below the unturned box's top.
void posicionar(QPainter &p, const ElementoZpl &e, QSizeF tamanho, double base)
{
    p.translate(e.x, e.y);
    const double w = tamanho.width(), h = tamanho.height();
    if (e.base) {
        p.rotate(rotacao(e.orientacao));
        p.translate(0, -base);
        return;
    }
    switch (e.orientacao) {
    case Orientacao::Girada90:
        p.translate(h, 0);
        break;
    case Orientacao::Invertida:
        p.translate(w, h);
        break;
    case Orientacao::Girada270:
        p.translate(0, w);
        break;
    default:
        break;
    }
    p.rotate(rotacao(e.orientacao));
}

QStringList quebrarLinhas(const QString &texto, const BlocoTexto &bloco, const FonteDesenho &m, int maximo)
{
    QStringList linhas;
    const QStringList paragrafos = QString(texto).replace(QLatin1String("\\&"), QChar(u'\n')).split(u'\n');
    for (const QString &paragrafo : paragrafos) {
        QString linha;
        for (const QString &palavra : paragrafo.split(u' ')) {
            const QString tentativa = linha.isEmpty() ? palavra : linha + u' ' + palavra;
            const double recuo = linhas.isEmpty() ? 0 : bloco.recuo;
            if (!linha.isEmpty() && bloco.largura > 0 && m.largura(tentativa) + recuo > bloco.largura) {
                linhas.append(linha);
                linha = palavra;
                if (linhas.size() >= maximo)
                    return linhas;
            } else {
                linha = tentativa;
            }
        }
        linhas.append(linha);
        if (linhas.size() >= maximo)
            return linhas;
    }
    return linhas;
}

QRectF desenharTexto(QPainter &p, const ElementoZpl &e, QRect area)
{
    const FonteDesenho f = fonteDesenho(e.fonte);
    p.setFont(f.fonte);
    p.setPen(Qt::black);
    if (!e.bloco) {
        const double largura = f.largura(e.texto);
        posicionar(p, e, QSizeF(largura, f.altura), f.ascendente);
        f.escrever(p, QPointF(0, f.ascendente), e.texto);
        return QRectF(0, 0, largura, f.altura);
    }
    const BlocoTexto &b = *e.bloco;
    const double passo = f.altura + b.espaco;
    // Lines past the label are never laid out, whatever ^FB asked for.
    const int cabem = int(qMin<double>(b.linhas, (area.width() + area.height()) / qMax(1.0, passo) + 1));
    const QStringList linhas = quebrarLinhas(e.texto, b, f, qMax(1, cabem));
    posicionar(p, e, QSizeF(b.largura, passo * linhas.size()), f.ascendente);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const double recuo = i > 0 ? b.recuo : 0;
        const double sobra = b.largura - recuo - f.largura(linhas[i]);
        double x = recuo;
        if (b.justificacao == 'C')
            x += sobra / 2;
        else if (b.justificacao == 'R')
            x += sobra;
        f.escrever(p, QPointF(x, i * passo + f.ascendente), linhas[i]);
    }
    return QRectF(0, 0, b.largura, passo * linhas.size());
}

QRectF desenharCodigo(QPainter &p, const ElementoZpl &e)
{
    const QSize s = e.simbolo.tamanho;
    double alturaLegenda = 0;
    FonteDesenho f;
    if (!e.legenda.isEmpty()) {
        // The interpretation line grows with the module, as the printer's does.
        const int modulo = e.simbolo.modulo;
        f = fonteDesenho(FonteZpl { 'A', qBound(9, 6 * modulo + 2, 200), qBound(5, 5 * modulo + 3, 120), 0 });
        alturaLegenda = f.altura + 2;
    }
    const double topo = e.legendaAcima ? alturaLegenda : 0;
    posicionar(p, e, QSizeF(s.width(), s.height() + alturaLegenda), topo + s.height());
    for (const QRect &r : e.simbolo.barras)
        p.fillRect(r.translated(0, int(topo)), Qt::black);
    if (alturaLegenda > 0) {
        p.setFont(f.fonte);
        p.setPen(Qt::black);
        const double y = e.legendaAcima ? f.ascendente : s.height() + 2 + f.ascendente;
        if (e.simbolo.grupos.isEmpty())
            f.escrever(p, QPointF((s.width() - f.largura(e.legenda)) / 2, y), e.legenda);
        for (const auto &[centro, grupo] : e.simbolo.grupos)
            f.escrever(p, QPointF(centro - f.largura(grupo) / 2, y), grupo);
    }
    const double larguraLegenda = alturaLegenda > 0 ? f.largura(e.legenda) : 0;
    return QRectF(qMin(0.0, (s.width() - larguraLegenda) / 2), 0, qMax<double>(s.width(), larguraLegenda),
        s.height() + alturaLegenda);
}

QRectF desenharForma(QPainter &p, const ElementoZpl &e)
{
    const QColor cor = e.branco ? Qt::white : Qt::black;
    const double w = e.largura, h = e.altura, t = e.espessura;
    posicionar(p, e, QSizeF(w, h), h);
    QPainterPath caminho;
    caminho.setFillRule(Qt::OddEvenFill);
    switch (e.tipo) {
    case ElementoZpl::Caixa: {
        const double raio = e.arredondamento * qMin(w, h) / 16.0;
        caminho.addRoundedRect(QRectF(0, 0, w, h), raio, raio);
        if (2 * t < qMin(w, h))
            caminho.addRoundedRect(QRectF(t, t, w - 2 * t, h - 2 * t), qMax(0.0, raio - t), qMax(0.0, raio - t));
        break;
    }
    case ElementoZpl::Circulo:
    case ElementoZpl::Elipse:
        caminho.addEllipse(QRectF(0, 0, w, h));
        if (2 * t < qMin(w, h))
            caminho.addEllipse(QRectF(t, t, w - 2 * t, h - 2 * t));
        break;
    case ElementoZpl::Diagonal:
        if (e.esquerda)
            caminho.addPolygon(QPolygonF({ { 0, 0 }, { t, 0 }, { w, h }, { w - t, h } }));
        else
            caminho.addPolygon(QPolygonF({ { 0, h }, { t, h }, { w, 0 }, { w - t, 0 } }));
        caminho.closeSubpath();
        break;
    default:
        return {};
    }
    p.fillPath(caminho, cor);
    return QRectF(0, 0, w, h);
}

QRectF desenharImagem(QPainter &p, const ElementoZpl &e)
{
    QImage bits = e.imagem;
    bits.setColor(0, qRgba(255, 255, 255, 0)); // a graphic's white dots leave the label as it was
    const QSizeF tamanho(bits.width() * e.ampliacaoX, bits.height() * e.ampliacaoY);
    posicionar(p, e, tamanho, tamanho.height());
    p.drawImage(QRectF(QPointF(0, 0), tamanho), bits);
    return QRectF(QPointF(0, 0), tamanho);
}

// Paints one element and gives the part of the label it covers; the painter's state is restored afterwards.
QRect desenharElemento(QPainter &p, const ElementoZpl &e, QRect area)
{
    p.save();
    QRectF local;
    switch (e.tipo) {
    case ElementoZpl::Texto:
        local = desenharTexto(p, e, area);
        break;
    case ElementoZpl::Codigo:
        local = desenharCodigo(p, e);
        break;
    case ElementoZpl::Imagem:
        local = desenharImagem(p, e);
        break;
    default:
        local = desenharForma(p, e);
    }
    const QRect coberto = p.transform().mapRect(local).toAlignedRect().adjusted(-2, -2, 2, 2) & area;
    p.restore();
    return coberto;
}

void configurar(QPainter &p)
{
    // Printer dots are either burnt or not: no smoothing of edges, only of letters, which the printer's own
    // bitmaps draw better than a rasterised outline without it.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

} // namespace

QSize tamanhoEtiqueta(const EtiquetaZpl &etiqueta, int dpmm)
{
    const int largura = etiqueta.largura > 0 ? etiqueta.largura : qRound(101.6 * dpmm);
    const int altura = etiqueta.altura > 0 ? etiqueta.altura : qRound(152.4 * dpmm);
    return { largura, altura };
}

QImage desenharEtiqueta(
    const EtiquetaZpl &etiqueta, int dpmm, QStringList *avisos, qlonglong maximoPixels, QList<QRect> *areas)
{
    QSize tamanho = tamanhoEtiqueta(etiqueta, dpmm);
    if (qlonglong(tamanho.width()) * tamanho.height() > maximoPixels) {
        const int largura = int(qMin<qlonglong>(tamanho.width(), maximoPixels));
        const int altura = int(qMax<qlonglong>(1, maximoPixels / largura));
        if (avisos)
            avisos->append(QStringLiteral("etiqueta de %1 x %2 pontos cortada em %3 x %4")
                               .arg(tamanho.width())
                               .arg(tamanho.height())
                               .arg(largura)
                               .arg(altura));
        tamanho = QSize(largura, qMin(altura, tamanho.height()));
    }
    QImage imagem(tamanho, QImage::Format_Grayscale8);
    if (imagem.isNull()) {
        if (avisos)
            avisos->append(QStringLiteral("sem memória para a etiqueta"));
        return {};
    }
    imagem.fill(255);
    const QRect area = imagem.rect();
    QImage camada; // where a reversed field is drawn before it inverts the label under it
    QPainter p(&imagem);
    configurar(p);
    for (const ElementoZpl &e : etiqueta.elementos) {
        if (!e.reverso) {
            const QRect coberto = desenharElemento(p, e, area);
            if (areas)
                areas->append(coberto);
            continue;
        }
        if (camada.isNull()) {
            camada = QImage(tamanho, QImage::Format_Grayscale8);
            if (camada.isNull())
                continue;
            camada.fill(255);
        }
        QRect coberto;
        {
            QPainter pc(&camada);
            configurar(pc);
            coberto = desenharElemento(pc, e, area);
        }
        if (areas)
            areas->append(coberto);
        // Only the covered part is inverted and then whitened again, so many reversed fields cost their size only.
        for (int y = coberto.top(); y <= coberto.bottom(); ++y) {
            uchar *destino = imagem.scanLine(y);
            uchar *fonte = camada.scanLine(y);
            for (int x = coberto.left(); x <= coberto.right(); ++x) {
                if (fonte[x] < 128)
                    destino[x] = uchar(255 - destino[x]);
                fonte[x] = 255;
            }
        }
    }
    p.end();
    if (etiqueta.invertida) {
        imagem.mirror(true, true);
        if (areas)
            for (QRect &r : *areas)
                r = QRect(area.right() - r.right(), area.bottom() - r.bottom(), r.width(), r.height());
    }
    // Only now: a density set before painting would scale the fonts by it.
    imagem.setDotsPerMeterX(dpmm * 1000);
    imagem.setDotsPerMeterY(dpmm * 1000);
    return imagem;
}

} // namespace korva::zpl
