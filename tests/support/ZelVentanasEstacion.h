#pragma once

#include "InicioZEL.h"
#include "MainFrm.h"
#include "ZelDmPrueba.h"
#include "ZelPruebasVentanas.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

// Windows on a scratch broadcaster: the one window fixture (TPruebaVentanas: scripted dialogs,
// windows made and shown, debug mode off) on the broadcaster schema and a data module
// (ZelDmTest). Abrir() opens the broadcaster with the default account logged in;
// CrearModuloConCatalogo() gives the data module a catalogue of broadcasters of its own, where
// IniciarPrincipal() reaches the main window through the start and login windows.
// TearDown closes the hosted window and the main window, hides what was left shown and puts back
// the backup routines, the INI file and the registry.
class ZelEstacionVentanasTest : public TPruebaVentanas<ZelDmTest>
{
protected:
    void SetUp() override;
    void TearDown() override;
    void DespuesDeLasVentanas() override;

    // A shown panel standing for the main window's area (made on first use, 1000 x 700).
    QWidget* Anfitrion();
    // The same at that size (made on first use, resized after).
    QWidget* Anfitrion(const QSize& tamano);
    // A window of the class hosted in Anfitrion() as the main window hosts it; TearDown closes
    // it.
    template <class T, class... A> T* Hospedar(A&&... argumentos)
    {
        return TFrmBase::MostrarIncrustada<T>(Anfitrion(), std::forward<A>(argumentos)...);
    }
    // The catalogue database of broadcasters of this test.
    const QString& BDCatalogo() const { return m_catalogo; }

    // A catalogue database of broadcasters of this test (INI [DB] CATALOGO), then the data module's
    // start (DataModuleCreate) on it.
    void CrearModuloConCatalogo();
    // A row of the catalogue pointing at the scratch database, automatic backup off; its ID.
    int EstacionExistente(const QString& siglas = QStringLiteral("XPRB"));
    // Makes `main` and starts it: "Entrar" on the start window, then the login with `usuario`.
    void IniciarPrincipal(const QString& usuario = QStringLiteral("qorvu"),
                          const QString& clave = QStringLiteral("qorvu"));

    // Steps of ConModales: "Entrar" on the start window, a login, closing with Cancel.
    static void Entrar(QWidget* inicio);
    static std::function<void(QWidget*)> Login(const QString& usuario, const QString& clave);
    static void Cancelar(QWidget* dialogo);

    std::unique_ptr<TfrmMain> main;

private:
    std::unique_ptr<QWidget> m_anfitrion;
    QString m_catalogo;
    TRespaldosInicio m_respaldos;
};

// The same with the scratch broadcaster open (Abrir) before each test; a fixture adds its own
// data in Preparar, which runs only when the opening worked.
class ZelEstacionAbiertaVentanasTest : public ZelEstacionVentanasTest
{
protected:
    void SetUp() override
    {
        ZelEstacionVentanasTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(Abrir());
        Preparar();
    }
    virtual void Preparar() {}
};
