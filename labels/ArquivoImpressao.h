#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace korva::labels {

// The print file of a classic label: "etiqueta_" + box number in the print folder, its lines in the printer's
// code page (Windows-1252), each ended by CR LF.
//
// The print folder ("KORVA" in the user's runtime folder) is the user's own, made private to its user (mode 0700)
// and refused when it is a link or belongs to someone else; files are created
// exclusively, so a name taken by anyone moves the label to the timestamped name (at most 11 more tries), and
// only the file this object created is ever deleted. A box number cannot lead the name out of the folder.
class ArquivoImpressao
{
public:
    using Relogio = std::function<QDateTime()>;

    // "KORVA" in the user's runtime folder (XDG_RUNTIME_DIR); without one, "KORVA-" + the user's id in the
    // temporary folder.
    static QString pastaImpressao();
    // The file name of a box: "etiqueta_" + box number, with "_" for path separators; with `momento`, the
    // local time "DDMMYY_HH_NN_SS" follows the number.
    static QString nomeArquivo(const QString &numeroCaixa, const QDateTime &momento = {});

    // Creates the folder when missing and the box's file in it. Throws korva::Error when the folder is refused
    // or cannot be made, or when the name and 11 timestamped names in a row are taken.
    explicit ArquivoImpressao(const QString &numeroCaixa, const QString &pasta = pastaImpressao(),
        const Relogio &relogio = &QDateTime::currentDateTime);
    // Closes the file and deletes it when still there.
    ~ArquivoImpressao();
    ArquivoImpressao(const ArquivoImpressao &) = delete;
    ArquivoImpressao &operator=(const ArquivoImpressao &) = delete;

    QString caminho() const { return m_caminho; }

    // Writes one line in Windows-1252 followed by CR LF. Throws korva::Error when the write fails.
    void escreverLinha(const QString &linha);
    // Closes the file so that a transport may read it. Throws korva::Error when the file could not be written.
    void fechar();
    // Deletes the file, when the name still holds the file this object created.
    void remover();

private:
    int m_pasta = -1;
    int m_arquivo = -1;
    int m_referencia = -1; // holds the file's inode until it is deleted, so no other file can take its number
    QString m_nome;
    QString m_caminho;
    dev_t m_dispositivo = 0;
    ino_t m_inode = 0;
    bool m_removido = false;
};

} // namespace korva::labels
