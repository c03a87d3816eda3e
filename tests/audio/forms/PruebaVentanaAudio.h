#pragma once

#include "ApoyoAudio.h"
#include "BaseFrm.h"
#include "TDialogosGuion.h"

#include <memory>

// An audio window that needs no broadcaster (the cue audition, the transition editor), made for
// each test in two phases: the engine run by hand (PruebaAudio), scripted dialogs (an unscripted
// question fails the test); the window is freed before the engine stops.
template <class T> class PruebaVentanaAudio : public PruebaAudio
{
protected:
    void SetUp() override
    {
        PruebaAudio::SetUp();
        if (HasFatalFailure())
            return;
        m_guion = std::make_unique<TDialogosGuion>();
        ventana.reset(TFrmBase::Crear<T>(nullptr));
    }
    void TearDown() override
    {
        ventana.reset();
        PruebaAudio::TearDown();
        m_guion.reset();
    }

    TDialogosGuion& Guion() { return *m_guion; }

    std::unique_ptr<T> ventana;

private:
    std::unique_ptr<TDialogosGuion> m_guion;
};
