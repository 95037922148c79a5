#pragma once

// The program's entry: builds the application object and runs its event loop.
class MaveloAIApplication
{
public:
    static int main(int argc, char **argv);
};
