#pragma once

#include <QList>
#include <QString>

class TTsmDXPlayer;
class TIntegerList;

// What a player needs of its linked progress control, without widgets. The control implements
// it; when the control is destroyed first, the player forgets it.
class IProgresoAudio
{
public:
    virtual ~IProgresoAudio();

    virtual void SetDuration(double segundos) = 0;
    virtual void SetPosition(double segundos) = 0;
    virtual void SetCue(double segundos) = 0;
    virtual void SetIntro(double segundos) = 0;
    virtual void SetPisada(double segundos) = 0;
    virtual void SetTitle(const QString& texto) = 0;
    virtual void SetPerformer(const QString& texto) = 0;
    virtual void SetAuthor(const QString& texto) = 0;
    virtual void SetCode(const QString& texto) = 0;
    virtual void SetFadeTimeMS(int ms) = 0;
    virtual void SetLeftLevel(int valor) = 0;
    virtual void SetRightLevel(int valor) = 0;
    virtual bool ShowAudioLevel() const = 0;
    virtual void SetWaveSamples(const TIntegerList& muestras) = 0;
    virtual void ClearWaveSamples() = 0;
    // The player's cue-in or cue-out changed.
    virtual void Repintar() = 0;

    // The link holds both ways: setting the player here sets the player's AudioProgress.
    void SetPlayer(TTsmDXPlayer* player);
    TTsmDXPlayer* Player() const { return m_player; }

private:
    friend class TTsmDXPlayer;
    TTsmDXPlayer* m_player = nullptr;
};

// A level meter a player feeds.
class IMedidorNivel
{
public:
    virtual ~IMedidorNivel();
    virtual void SetLevel(int valor) = 0;
    virtual int MinValue() const = 0;

private:
    friend class TTsmDXPlayer;
    QList<TTsmDXPlayer*> m_players;
};
