#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace korva {

// A handler that whoever can do the job installs once (the module's windows at load, a test's recorder) and that
// logic calls from any thread: the message window behind a warning, the printer behind a text device. Calls take a
// copy, so a handler replaced meanwhile finishes its call.
template <typename Funcao> class Instalado
{
public:
    // Returns the handler it replaces.
    Funcao instalar(Funcao novo)
    {
        QMutexLocker trava(&m_mutex);
        std::swap(m_funcao, novo);
        return novo;
    }

    Funcao atual() const
    {
        QMutexLocker trava(&m_mutex);
        return m_funcao;
    }

private:
    mutable QMutex m_mutex;
    Funcao m_funcao;
};

} // namespace korva
