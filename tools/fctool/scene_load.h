// fctool scene load [--disc DIR] NAME: the scene NAME ("data/scenes/scene0/scene0") loaded as the
// workout phase loads it, and the objects, light, sounds and ambience it made. Game memory: runs
// outside every host allocation scope.
#pragma once

int RunSceneLoad(int argc, char** argv);
