#include "EditorFecha.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace {

// One numeric section of the format: how many digits complete it and its highest value.
struct TSeccion
{
    QDateTimeEdit::Section tipo;
    int ancho;
    int maximo;
};

// The typing of one editor.
class TTecladoFecha : public QObject
{
public:
    explicit TTecladoFecha(QDateTimeEdit* editor)
        : QObject(editor)
        , m_editor(editor)
        , m_linea(editor->findChild<QLineEdit*>())
    {
        editor->installEventFilter(this);
        // Clicks reach the editor's line, not the editor.
        if (m_linea)
            m_linea->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto == m_linea && objeto != m_editor) {
            if (evento->type() == QEvent::MouseButtonPress ||
                evento->type() == QEvent::MouseButtonDblClick)
                Terminar();
            return false;
        }
        if (objeto != m_editor)
            return false;
        switch (evento->type()) {
        case QEvent::FocusIn:
            m_escribiendo = false;
            break;
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            Terminar();
            break;
        case QEvent::KeyPress:
            return Tecla(static_cast<QKeyEvent*>(evento));
        default:
            break;
        }
        return false;
    }

private:
    // The sections of the format, or none when one of them is not a number.
    std::vector<TSeccion> Secciones() const
    {
        const QString formato = m_editor->displayFormat();
        if (formato.contains(QLatin1String("MMM")) || formato.contains(QLatin1String("ddd")) ||
            formato.contains(QLatin1String("AP"), Qt::CaseInsensitive))
            return {};
        std::vector<TSeccion> r;
        for (int i = 0; i < m_editor->sectionCount(); ++i) {
            const QDateTimeEdit::Section s = m_editor->sectionAt(i);
            switch (s) {
            case QDateTimeEdit::DaySection:
                r.push_back({s, 2, 31});
                break;
            case QDateTimeEdit::MonthSection:
                r.push_back({s, 2, 12});
                break;
            case QDateTimeEdit::YearSection:
                r.push_back({s, formato.contains(QLatin1String("yyyy")) ? 4 : 2, 9999});
                break;
            case QDateTimeEdit::HourSection:
                r.push_back({s, 2, 23});
                break;
            case QDateTimeEdit::MinuteSection:
            case QDateTimeEdit::SecondSection:
                r.push_back({s, 2, 59});
                break;
            case QDateTimeEdit::MSecSection:
                r.push_back({s, 3, 999});
                break;
            default:
                return {};
            }
        }
        return r;
    }

    bool TodoSeleccionado() const
    {
        return m_linea && m_linea->hasSelectedText() && m_linea->selectedText() == m_linea->text();
    }

    // No more digits fit: its width is reached or another digit would pass its highest value.
    bool Completa(size_t i) const
    {
        const QString& d = m_digitos[i];
        const TSeccion& s = m_secciones[i];
        if (d.size() >= s.ancho)
            return true;
        return s.tipo != QDateTimeEdit::YearSection && d.toInt() * 10 > s.maximo;
    }

    void Empezar()
    {
        m_secciones = Secciones();
        m_digitos.assign(m_secciones.size(), QString());
        m_base = m_editor->dateTime();
        // "No date" (the special text at the minimum) starts from today.
        if (!m_editor->specialValueText().isEmpty() &&
            m_editor->dateTime() == m_editor->minimumDateTime())
            m_base.setDate(QDate::currentDate());
        m_actual = TodoSeleccionado() ? 0 : size_t(std::max(0, m_editor->currentSectionIndex()));
        m_actual = std::min(m_actual, m_secciones.size() - 1);
        m_avanzoSola = false;
        m_escribiendo = true;
        m_emitido = m_editor->dateTime();
    }

    // The value the typed digits give over the value the typing started from.
    QDateTime Valor() const
    {
        int anio = m_base.date().year(), mes = m_base.date().month(), dia = m_base.date().day();
        int hora = m_base.time().hour(), minuto = m_base.time().minute();
        int segundo = m_base.time().second(), ms = m_base.time().msec();
        for (size_t i = 0; i < m_secciones.size(); ++i) {
            const QString& d = m_digitos[i];
            if (d.isEmpty())
                continue;
            const int v = std::min(d.toInt(), m_secciones[i].maximo);
            switch (m_secciones[i].tipo) {
            case QDateTimeEdit::DaySection:
                dia = v > 0 ? v : dia;
                break;
            case QDateTimeEdit::MonthSection:
                mes = v > 0 ? v : mes;
                break;
            case QDateTimeEdit::YearSection:
                // A year shows once its digits are all there.
                if (d.size() >= m_secciones[i].ancho && v > 0)
                    anio = m_secciones[i].ancho == 2 ? 2000 + v : v;
                break;
            case QDateTimeEdit::HourSection:
                hora = v;
                break;
            case QDateTimeEdit::MinuteSection:
                minuto = v;
                break;
            case QDateTimeEdit::SecondSection:
                segundo = v;
                break;
            case QDateTimeEdit::MSecSection:
                ms = v;
                break;
            default:
                break;
            }
        }
        dia = std::min(dia, QDate(anio, mes, 1).daysInMonth());
        return QDateTime(QDate(anio, mes, dia), QTime(hora, minuto, segundo, ms),
                         m_base.timeSpec());
    }

    // Shows a value while it is typed: the window hears of it when the typing ends (or the last
    // section is complete), not at each digit, so that a half-typed date (the day typed, the
    // month not yet) moves nothing that follows it.
    void Poner(const QDateTime& v)
    {
        if (!v.isValid() || v == m_editor->dateTime())
            return;
        const QSignalBlocker callado(m_editor);
        m_editor->setDateTime(v);
    }

    // Tells the window the value typed, once.
    void Avisar()
    {
        const QDateTime v = m_editor->dateTime();
        if (v == m_emitido)
            return;
        const QDateTime antes = m_emitido;
        m_emitido = v;
        emit m_editor->dateTimeChanged(v);
        if (v.date() != antes.date())
            emit m_editor->dateChanged(v.date());
        if (v.time() != antes.time())
            emit m_editor->timeChanged(v.time());
    }

    void Mostrar()
    {
        Poner(Valor());
        m_editor->setCurrentSectionIndex(int(m_actual));
        m_editor->setSelectedSection(m_editor->sectionAt(int(m_actual)));
    }

    // The typing ends: a year left with two digits is in the 2000s.
    void Terminar()
    {
        if (!m_escribiendo)
            return;
        m_escribiendo = false;
        for (size_t i = 0; i < m_secciones.size(); ++i)
            if (m_secciones[i].tipo == QDateTimeEdit::YearSection && m_secciones[i].ancho == 4 &&
                m_digitos[i].size() == 2) {
                m_digitos[i] = QString::number(2000 + m_digitos[i].toInt());
                Poner(Valor());
            }
        Avisar();
    }

    bool Tecla(QKeyEvent* k)
    {
        if (m_editor->isReadOnly() ||
            (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            Terminar();
            return false;
        }
        const QString texto = k->text();
        const QChar c = texto.size() == 1 ? texto[0] : QChar();
        if (c.isDigit() && c.unicode() < 0x80) {
            if (!m_escribiendo) {
                if (Secciones().empty())
                    return false;
                Empezar();
            } else if (m_digitos[m_actual].size() >= m_secciones[m_actual].ancho) {
                m_digitos[m_actual].clear(); // the last section again
            }
            m_digitos[m_actual] += c;
            m_avanzoSola = false;
            if (Completa(m_actual) && m_actual + 1 < m_secciones.size()) {
                ++m_actual;
                m_avanzoSola = true;
            }
            Mostrar();
            // The whole value typed: the window hears of it now.
            if (m_digitos.back().size() >= m_secciones.back().ancho)
                Avisar();
            return true;
        }
        const bool separador = !c.isNull() && c.isPrint() && !c.isLetterOrNumber();
        if (separador && !Secciones().empty()) {
            if (!m_escribiendo) {
                // Not typing: to the next section, as Tab would within the field.
                const int siguiente = m_editor->currentSectionIndex() + 1;
                if (siguiente < m_editor->sectionCount()) {
                    m_editor->setCurrentSectionIndex(siguiente);
                    m_editor->setSelectedSection(m_editor->sectionAt(siguiente));
                }
            } else if (m_avanzoSola) {
                m_avanzoSola = false; // typed already by its digits
            } else if (m_actual + 1 < m_secciones.size()) {
                ++m_actual;
                Mostrar();
            }
            return true;
        }
        if (k->key() == Qt::Key_Backspace && m_escribiendo) {
            if (m_digitos[m_actual].isEmpty() && m_actual > 0)
                --m_actual;
            m_digitos[m_actual].chop(1);
            m_avanzoSola = false;
            Mostrar();
            return true;
        }
        Terminar();
        return false;
    }

    QDateTimeEdit* m_editor;
    QPointer<QLineEdit> m_linea;
    std::vector<TSeccion> m_secciones;
    std::vector<QString> m_digitos;
    QDateTime m_base;
    QDateTime m_emitido; // the value the window last heard of
    size_t m_actual = 0;
    bool m_escribiendo = false;
    bool m_avanzoSola = false;
};

// Gives the typing to each date editor as it is first polished.
class TInstaladorTecladoFechas : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Polish)
            if (auto* editor = qobject_cast<QDateTimeEdit*>(objeto))
                InstalarTecladoFecha(editor);
        return false;
    }
};

} // namespace

void InstalarTecladoFecha(QDateTimeEdit* editor)
{
    static const char* const kInstalado = "_zelTecladoFecha";
    if (!editor || editor->property(kInstalado).toBool() ||
        !(editor->displayedSections() & QDateTimeEdit::DateSections_Mask))
        return;
    editor->setProperty(kInstalado, true);
    new TTecladoFecha(editor);
}

void InstalarTecladoFechas()
{
    static QPointer<TInstaladorTecladoFechas> instalado;
    if (instalado || !qApp)
        return;
    instalado = new TInstaladorTecladoFechas(qApp);
    qApp->installEventFilter(instalado);
}
