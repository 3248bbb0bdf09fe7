// The five slide pictures, in slide order. Each paints a fresh 800 x 600
// canvas; what it leaves unpainted is the key colour, where the next slide
// shows through.
#pragma once

#include "canvas.h"

void drawQuenvale(Canvas& canvas); // a lake valley at dusk, black silhouettes in front
void drawOstrapel(Canvas& canvas); // the Mandelbrot set, its interior black
void drawLumbrith(Canvas& canvas); // a ringed planet and its moons in black space
void drawCaskadin(Canvas& canvas); // an enamel-and-gold emblem on black
void drawTirrowen(Canvas& canvas); // glowing jellyfish drifting in black water
